/*
 * Keeps one program-wide prompter pointer; the last one set wins.
 */
#include "data_access/login_prompt.h"

namespace vettrel {

namespace {
// Not owned: replacing it deletes nothing.
LoginPrompter *current = nullptr;
}

LoginPrompter *loginPrompter() { return current; }
void setLoginPrompter(LoginPrompter *prompter) { current = prompter; }

} // namespace vettrel
