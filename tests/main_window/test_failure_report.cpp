// The default failure handler: which text it shows, and that the window runs on.
#include "app/failure_report.h"
#include "controls/application_title.h"
#include "controls/event_guard.h"
#include "controls/message_dialogs.h"
#include "data_access/errors.h"
#include "main_window/tform1.h"

#include <QTest>

#include <stdexcept>

using namespace vettrel;

namespace {

// The message goes in without a full stop of its own, so what the tests see added comes from
// failureText.
std::exception_ptr failure(const QString &message) { return std::make_exception_ptr(EDatabaseError(message)); }

// Takes the place of the message boxes for as long as it lives: the constructor registers it, the
// destructor sets the hook back to null. Declare it before the form, as the click test does, so
// that it is destroyed after the form.
struct Answerer : MessageDialogs {
    QList<MessageRequest> shown;
    Answerer() { setMessageDialogs(this); }
    ~Answerer() override { setMessageDialogs(nullptr); }
    TMsgDlgBtn show(const MessageRequest &r) override
    {
        // Stored by value, so a test can read the request after the call that made it has
        // returned. The immediate mbOK means no box waits for a person.
        shown.append(r);
        return TMsgDlgBtn::mbOK;
    }
};

} // namespace

// The text rules are tested on failureText alone, with exceptions built by hand. The last two
// tests add the handler and read what reaches the Answerer.
class TestFailureReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setApplicationTitle("Vettrel");
        // The click test never calls the handler itself. It counts on this installation, and on
        // the title above for the caption of the box.
        setFailureHandler(showDefaultFailure);
    }

    // The last character decides, and the rows fit a comparison of its code with that of the full
    // stop, 46. Slash (47), digits and letters gain a stop; hyphen (45), comma (44), space (32)
    // and line feed (10) do not.
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Missing Connection or ConnectionString" << "Missing Connection or ConnectionString.";
        QTest::newRow("Cyrillic letter") << "Нет соединения" << "Нет соединения.";
        QTest::newRow("digit") << "Error 42" << "Error 42.";
        QTest::newRow("slash, code 47") << "a/" << "a/.";
        QTest::newRow("full stop") << "Operation is not allowed when the object is open." << "Operation is not allowed when the object is open.";
        QTest::newRow("comma") << "a," << "a,";
        QTest::newRow("space") << "a " << "a ";
        QTest::newRow("hyphen") << "a-" << "a-";
        QTest::newRow("line break") << "a\r\n" << "a\r\n";
        // With no last character to judge, the text stays empty and does not become a lone full
        // stop.
        QTest::newRow("empty") << "" << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The expected side is a filled optional, so the empty row asks for an empty text and not
        // for nullopt, which means silence.
        QCOMPARE(failureText(failure(message)), std::optional<QString>(shown));
    }

    void innermostMessage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("wrapped once") << 0 << "Login failed for user.";
        QTest::newRow("wrapped twice") << 1 << "Login failed for user.";
        // An empty inner message does not count, so the text falls back to the exception around
        // it.
        QTest::newRow("inner without a message") << 2 << "Error while opening.";
        QTest::newRow("foreign failure") << 3 << "vector::_M_range_check.";
        QTest::newRow("wrapping a foreign failure") << 4 << "bad thing.";
    }
    void innermostMessage()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        const auto login = failure("Login failed for user");
        std::exception_ptr e;
        switch (kind) {
        case 0: e = std::make_exception_ptr(EDatabaseError("Error while opening", login)); break;
        // Three levels deep: both "outer" and "middle" must give way to the login message.
        case 1: e = std::make_exception_ptr(Exception("outer", std::make_exception_ptr(EDatabaseError("middle", login)))); break;
        case 2: e = std::make_exception_ptr(EDatabaseError("Error while opening", failure(""))); break;
        case 3: e = std::make_exception_ptr(std::out_of_range("vector::_M_range_check")); break;
        case 4: e = std::make_exception_ptr(Exception("outer", std::make_exception_ptr(std::runtime_error("bad thing")))); break;
        }
        QCOMPARE(failureText(e), std::optional<QString>(shown));
    }

    void abortIsSilent()
    {
        Answerer answerer;
        // Silence is nullopt here, and the handler must then ask for no box at all.
        QCOMPARE(failureText(std::make_exception_ptr(EAbort())), std::nullopt);
        showDefaultFailure(std::make_exception_ptr(EAbort()));
        QVERIFY(answerer.shown.isEmpty());
    }

    void failingClickIsReportedAndTheWindowRunsOn()
    {
        Answerer answerer;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        int clicks = 0;
        form.Button1->OnClick = [&](QObject *) {
            // Only the first click throws. The second shows that the handler is still connected
            // and that a click without a failure adds no box.
            if (++clicks == 1) {
                form.Ed_CS->setText("done before the failure");
                throw EOleException("Missing Connection or ConnectionString");
            }
        };
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // Checked before first(), which needs a list that is not empty.
        QCOMPARE(answerer.shown.size(), 1);
        const MessageRequest &box = answerer.shown.first();
        QCOMPARE(box.caption, QString("Vettrel"));
        QCOMPARE(box.text, QString("Missing Connection or ConnectionString."));
        QCOMPARE(box.type, TMsgDlgType::mtError);
        QCOMPARE(box.buttons, QList<TMsgDlgBtn>{TMsgDlgBtn::mbOK});
        QCOMPARE(box.parent, &form);
        // Work done before the throw stays: the failure is reported, not rolled back.
        QCOMPARE(form.Ed_CS->Text(), QString("done before the failure"));

        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(answerer.shown.size(), 1);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestFailureReport)
#include "test_failure_report.moc"
