// The data layer's login dialog: what it shows and what it hands back.
#include "data_access/dialog_login_prompter.h"
#include "data_access/tlogindialog.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace vettrel;

// Checks the dialog along two paths. Built directly, it is read through its widgets and
// credentials() without being shown; through the prompter it runs modally, so ask() returns only
// after a button is pressed. The press must therefore be queued before ask() is called.
class TestLoginDialog : public QObject {
    Q_OBJECT

private slots:
    void showsAndMasks();
    void promptAnsweredAndCancelled();
};

void TestLoginDialog::showsAndMasks()
{
    TLoginDialog dialog(QStringLiteral("ADOConnection1"), QStringLiteral("sa"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Database Login"));
    // The label is found by its object name, and its text need only contain the connection's name,
    // so the wording around it may change.
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("DatabaseName"))->text().contains(QStringLiteral("ADOConnection1")));
    QCOMPARE(dialog.userNameEdit()->text(), QStringLiteral("sa"));
    QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    QTest::keyClicks(dialog.passwordEdit(), QStringLiteral("s3cret"));
    QCOMPARE(dialog.credentials().userName, QStringLiteral("sa"));
    QCOMPARE(dialog.credentials().password, QStringLiteral("s3cret"));
}

void TestLoginDialog::promptAnsweredAndCancelled()
{
    DialogLoginPrompter prompter;
    // Presses a button of the modal dialog once it is up.
    auto press = [](QDialogButtonBox::StandardButton which, const QString &password) {
        // The zero timer fires once ask() runs the event loop, after press() has returned, so the
        // lambda holds copies of its arguments.
        QTimer::singleShot(0, [which, password] {
            auto *dialog = qobject_cast<TLoginDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->passwordEdit()->setText(password);
            dialog->findChild<QDialogButtonBox *>()->button(which)->click();
        });
    };
    press(QDialogButtonBox::Ok, QStringLiteral("pw"));
    const auto answered = prompter.ask(QStringLiteral("ADOConnection1"), QStringLiteral("user"));
    QVERIFY(answered);
    QCOMPARE(answered->userName, QStringLiteral("user"));
    QCOMPARE(answered->password, QStringLiteral("pw"));
    // A password is filled in here too, so the empty result comes from Cancel and not from a blank
    // field.
    press(QDialogButtonBox::Cancel, QStringLiteral("pw"));
    QVERIFY(!prompter.ask(QStringLiteral("ADOConnection1"), QString()));
}

QTEST_MAIN(TestLoginDialog)
#include "test_login_dialog.moc"
