/*
 * Runs a modal dialog for each request and returns its credentials, or nullopt when the dialog is
 * not accepted.
 */
#include "data_access/dialog_login_prompter.h"
#include "data_access/tlogindialog.h"

namespace vettrel {

std::optional<LoginCredentials> DialogLoginPrompter::ask(const QString &componentName, const QString &userName)
{
    TLoginDialog dialog(componentName, userName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.credentials();
}

} // namespace vettrel
