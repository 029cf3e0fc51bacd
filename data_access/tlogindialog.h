#pragma once
// The data layer's login dialog: user name and masked password, OK/Cancel.
#include "data_access/login_prompt.h"
#include <QDialog>

class QLabel;
class QLineEdit;

namespace vettrel {

class TLoginDialog : public QDialog {
    Q_OBJECT
public:
    TLoginDialog(const QString &componentName, const QString &userName, QWidget *parent = nullptr);
    LoginCredentials credentials() const;
    QLineEdit *userNameEdit() const { return userName_; }
    QLineEdit *passwordEdit() const { return password_; }

private:
    QLineEdit *userName_;
    QLineEdit *password_;
};

} // namespace vettrel
