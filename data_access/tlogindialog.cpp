/*
 * Asks for the login in a small form that the constructor builds and wires in full. credentials()
 * reads the two edits as they stand at the moment of the call, after OK and Cancel alike, so the
 * dialog's result has to be checked separately.
 */
#include "data_access/tlogindialog.h"
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vettrel {

TLoginDialog::TLoginDialog(const QString &componentName, const QString &userName, QWidget *parent)
    : QDialog(parent), userName_(new QLineEdit(userName, this)), password_(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Database Login"));
    setObjectName(QStringLiteral("LoginDialog"));
    userName_->setObjectName(QStringLiteral("UserName"));
    password_->setObjectName(QStringLiteral("Password"));
    password_->setEchoMode(QLineEdit::Password);

    auto *database = new QLabel(QStringLiteral("База данных: %1").arg(componentName), this);
    database->setObjectName(QStringLiteral("DatabaseName"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Имя пользователя:"), userName_);
    form->addRow(QStringLiteral("Пароль:"), password_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Constructed on the dialog, this layout becomes the dialog's own; addLayout() then hands it
    // the form, so Qt's parent tree deletes all of it with the dialog.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(database);
    layout->addLayout(form);
    layout->addWidget(buttons);
    (userName.isEmpty() ? userName_ : password_)->setFocus();
}

LoginCredentials TLoginDialog::credentials() const
{
    // The text is returned as typed, without trimming; the echo mode masks the display, not
    // text().
    return {userName_->text(), password_->text()};
}

} // namespace vettrel
