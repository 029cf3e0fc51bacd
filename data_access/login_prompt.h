#pragma once
// What the connection asks when LoginPrompt is on. The window installs the
// real dialog; tests install an answerer of their own.
#include <QString>
#include <optional>

namespace vettrel {

struct LoginCredentials {
    QString userName;
    QString password;
};

class LoginPrompter {
public:
    virtual ~LoginPrompter() = default;
    // componentName names the connection ("ADOConnection1"); userName is the
    // one the connection string holds, if any. nullopt means Cancel.
    virtual std::optional<LoginCredentials> ask(const QString &componentName, const QString &userName) = 0;
};

// The prompter in use; nullptr until one is installed (then a prompt fails like Cancel).
LoginPrompter *loginPrompter();
void setLoginPrompter(LoginPrompter *prompter);

} // namespace vettrel
