#pragma once
// The prompter the program installs: it asks through a modal TLoginDialog.
#include "data_access/login_prompt.h"

namespace vettrel {

class DialogLoginPrompter : public LoginPrompter {
public:
    std::optional<LoginCredentials> ask(const QString &componentName, const QString &userName) override;
};

} // namespace vettrel
