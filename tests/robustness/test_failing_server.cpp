// A PostgreSQL server that stops, dies or hangs under the components: every
// operation that needs it fails within the provider's bound with the
// database's message, the connection then reads closed, and once the server
// is back the same operations work again.
#include "tests/main_window/window_driver.h"

#include "data_controls/tdbgridmodel.h"
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/errors.h"
#include "data_access/statement_trace.h"
#include "tests/main_window/progress_canceller.h"
#include "tests/data_access/stop_after.h"
#include "tests/robustness/pg_control.h"
#include <QElapsedTimer>
#include <QtTest>
#include <functional>

using namespace vettrel;

namespace {

// Well above the provider's connect timeout (5 s), well below forever.
constexpr qint64 BoundMs = 20000;
const QString ErrorWhileConnecting = QStringLiteral("Error while connecting");

// Runs `f`, which must fail with a refusal of the database within the bound.
QString refusal(const std::function<void()> &f)
{
    QElapsedTimer clock;
    clock.start();
    QString message = QStringLiteral("<nothing thrown>");
    try {
        f();
    } catch (const EOleException &e) {
        message = e.message();
    } catch (const Exception &e) {
        message = QStringLiteral("<not a refusal of the database> ") + e.message();
    }
    if (clock.elapsed() > BoundMs)
        QTest::qFail(qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())), __FILE__, __LINE__);
    return message;
}

struct Linked {
    TADOConnection connection;
    TADOQuery query;
    Linked(const QString &cs)
    {
        connection.setName(QStringLiteral("ADOConnection1"));
        query.setName(QStringLiteral("ADOQuery1"));
        connection.setConnectionString(cs);
        query.setConnection(&connection);
        query.setSQLText(QStringLiteral("SELECT x FROM generate_series(1, 3000) AS g(x)"));
    }
};

void addTransports()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("socket") << false;
    QTest::newRow("tcp") << true;
}

} // namespace

class TestFailingServer : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

    // The window with its shared connection on this server, opened by its
    // lamp, and the query's SQL written through the memo.
    static void connectWindow(WindowDriver &w, const PgServer &server, bool tcp, const QString &sql)
    {
        w.click("ST_Connection");
        w.form.Ed_CS->setText(server.connectionString(tcp));
        w.click("Led_Compare");
        w.tick();
        w.click("Led_connect");
        w.click("ST_Query");
        w.form.Memo_SQL->setText(sql);
        w.click("But_Rec");
        w.tick();
        QCOMPARE(w.dialogs.take(), QStringList());
        QCOMPARE(w.form.Led_connect->Color(), clLime);
    }
    // Clicks `name`, which must fail within the bound with one clear message.
    static QString failingClick(WindowDriver &w, const char *name)
    {
        QElapsedTimer clock;
        clock.start();
        w.click(name);
        if (clock.elapsed() > BoundMs)
            QTest::qFail(qPrintable(QStringLiteral("%1 took %2 ms").arg(name).arg(clock.elapsed())), __FILE__, __LINE__);
        const QStringList shown = w.dialogs.take();
        if (shown.size() != 1 || shown.first().trimmed().isEmpty())
            QTest::qFail(qPrintable(QStringLiteral("%1 showed: %2").arg(name, shown.join(u" | "))), __FILE__, __LINE__);
        return shown.value(0);
    }
    static void expectLamps(WindowDriver &w, TColor connect, TColor query)
    {
        w.tick();
        QVERIFY(w.form.isVisible());
        QCOMPARE(w.form.Led_connect->Color(), connect);
        QCOMPARE(w.form.Led_Query->Color(), query);
    }

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }
    void stoppedBetweenOperations_data() { addTransports(); }
    void stoppedBetweenOperations()
    {
        QFETCH(bool, tcp);
        REQUIRE_SERVER(server);
        Linked c(server.connectionString(tcp));
        c.query.Open();
        c.query.Close();
        QVERIFY(c.connection.Connected());

        QVERIFY(server.control(QStringLiteral("stop")));
        const QString message = refusal([&] { c.query.Open(); });
        QVERIFY2(!message.startsWith(u'<') && !message.isEmpty(), qPrintable(message));
        QVERIFY(!c.query.Active());
        QVERIFY2(!c.connection.Connected(), "a connection whose server went away still reads open");
        QVERIFY(!refusal([&] { c.connection.Open(); }).startsWith(u'<'));

        QVERIFY(server.control(QStringLiteral("start")));
        c.query.Open();
        QCOMPARE(c.query.RecordCount(), 3000);
        QVERIFY(c.connection.Connected());
    }

    // Killed with a query open: on a client cursor, and half-read on a server cursor.
    void killedWithQueryOpen_data()
    {
        QTest::addColumn<bool>("serverCursor");
        QTest::newRow("client cursor") << false;
        QTest::newRow("server cursor") << true;
    }
    void killedWithQueryOpen()
    {
        QFETCH(bool, serverCursor);
        REQUIRE_SERVER(server);
        Linked c(server.connectionString(false));
        c.query.setCursorLocation(serverCursor ? clUseServer : clUseClient);
        if (serverCursor) // far more than the socket holds, so the rest must come from the server
            c.query.setSQLText(QStringLiteral("SELECT x FROM generate_series(1, 10000000) AS g(x)"));
        c.query.Open();
        QCOMPARE(c.query.Fields(0).Value().toInt(), 1);

        QVERIFY(server.control(QStringLiteral("kill")));
        if (serverCursor) {
            QVERIFY(c.query.canFetchMore());
            // The rows already there stay; the rest cannot come.
            QVERIFY(!refusal([&] { c.query.Last(); }).startsWith(u'<'));
        } else {
            QCOMPARE(c.query.RecordCount(), 3000); // the snapshot is still readable
            c.query.Last();
            QCOMPARE(c.query.Fields(0).Value().toInt(), 3000);
        }
        QVERIFY(!refusal([&] { c.query.Close(); c.query.Open(); }).startsWith(u'<'));
        QVERIFY(!c.query.Active());
        QVERIFY(!c.connection.Connected());

        QVERIFY(server.control(QStringLiteral("start")));
        c.query.Open();
        QCOMPARE(c.query.Fields(0).Value().toInt(), 1);
    }

    void suspendedDuringConnect_data() { addTransports(); }
    void suspendedDuringConnect()
    {
        QFETCH(bool, tcp);
        REQUIRE_SERVER(server);
        Linked c(server.connectionString(tcp));
        QVERIFY(server.control(QStringLiteral("suspend")));
        const QString message = refusal([&] { c.connection.Open(); });
        QVERIFY2(!message.startsWith(u'<'), qPrintable(message));
        QVERIFY(!c.connection.Connected());
        // A linked open connects too, within the same bound.
        QVERIFY(!refusal([&] { c.query.Open(); }).startsWith(u'<'));

        QVERIFY(server.control(QStringLiteral("resume")));
        c.query.Open();
        QVERIFY(c.connection.Connected());
    }

    // Cancel with the server suspended: it answers no cancel, so after the
    // bound the connection is given up, and the message says the server may
    // still run the statement. On the connection's session and on a server
    // cursor's own.
    void cancelOnSuspendedServerGivesUp_data()
    {
        QTest::addColumn<bool>("serverCursor");
        QTest::newRow("statement") << false;
        QTest::newRow("server cursor's page") << true;
    }
    void cancelOnSuspendedServerGivesUp()
    {
        QFETCH(bool, serverCursor);
        REQUIRE_SERVER(server);
        Linked c(server.connectionString(false));
        c.query.setCursorLocation(serverCursor ? clUseServer : clUseClient);
        if (serverCursor) {
            c.query.setSQLText(QStringLiteral("SELECT x FROM generate_series(1, 10000000) AS g(x)"));
            c.query.Open();
        } else {
            c.connection.Open();
        }
        QVERIFY(server.control(QStringLiteral("suspend")));
        StopAfter stop(200);
        addStatementObserver(&stop);
        const QString message = refusal([&] {
            if (serverCursor)
                c.query.Last();
            else
                c.query.ExecSQL();
        });
        removeStatementObserver(&stop);
        QCOMPARE(message, lostAfterCancelText());
        QVERIFY2(stop.clock.elapsed() < 200 + 3000, qPrintable(QString::number(stop.clock.elapsed())));
        if (!serverCursor)
            QVERIFY2(!c.connection.Connected(), "a connection given up still reads open");

        QVERIFY(server.control(QStringLiteral("resume")));
        c.query.Close();
        c.query.setCursorLocation(clUseClient);
        c.query.setSQLText(QStringLiteral("SELECT 5"));
        c.query.Open();
        QCOMPARE(c.query.Fields(0).Value().toInt(), 5);
    }

    // A result streamed on the connection's session (a server cursor inside
    // the user's transaction), closed half read while the server is
    // suspended: closing waits on no server; the rest is read when the next
    // statement goes, once the server is back.
    void closingHalfReadStreamWaitsOnNoServer()
    {
        REQUIRE_SERVER(server);
        Linked c(server.connectionString(false));
        TADOCommand begin;
        begin.setName(QStringLiteral("ADOCommand1"));
        begin.setConnection(&c.connection);
        begin.setCommandText(QStringLiteral("BEGIN"));
        begin.Execute();
        c.query.setCursorLocation(clUseServer);
        c.query.setSQLText(QStringLiteral("SELECT x, repeat('x', 100) FROM generate_series(1, 2000000) AS g(x)"));
        c.query.Open();
        QCOMPARE(c.query.Fields(0).Value().toInt(), 1);
        QVERIFY(server.control(QStringLiteral("suspend")));
        QElapsedTimer clock;
        clock.start();
        c.query.Close();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(server.control(QStringLiteral("resume")));
        begin.setCommandText(QStringLiteral("ROLLBACK"));
        begin.Execute();
        c.query.setCursorLocation(clUseClient);
        c.query.setSQLText(QStringLiteral("SELECT 6"));
        c.query.Open();
        QCOMPARE(c.query.Fields(0).Value().toInt(), 6);
    }

    // The same through the window: the lamps, EXECUTE and ExecSQL.
    void windowServerStopped_data() { addTransports(); }
    void windowServerStopped()
    {
        QFETCH(bool, tcp);
        REQUIRE_SERVER(server);
        WindowDriver w;
        connectWindow(w, server, tcp, QStringLiteral("SELECT x FROM generate_series(1, 50) AS g(x)"));
        w.click("Led_Query");
        expectLamps(w, clLime, clLime);
        w.click("Led_Query");
        expectLamps(w, clLime, clRed);

        QVERIFY(server.control(QStringLiteral("stop")));
        QVERIFY(failingClick(w, "Led_Query") != ErrorWhileConnecting);
        expectLamps(w, clRed, clRed);
        QVERIFY(failingClick(w, "Button1") != ErrorWhileConnecting); // a linked run connects first
        QCOMPARE(failingClick(w, "Led_connect"), ErrorWhileConnecting);
        expectLamps(w, clRed, clRed);

        QVERIFY(server.control(QStringLiteral("start")));
        w.click("Led_Query");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clLime, clLime);
    }

    // Killed under an open query that the grid shows: what was read stays
    // readable; what needs the server fails once, clearly.
    void windowServerKilled_data()
    {
        QTest::addColumn<bool>("serverCursor");
        QTest::newRow("client cursor") << false;
        QTest::newRow("server cursor") << true;
    }
    void windowServerKilled()
    {
        QFETCH(bool, serverCursor);
        REQUIRE_SERVER(server);
        WindowDriver w;
        connectWindow(w, server, false,
                      serverCursor ? QStringLiteral("SELECT x FROM generate_series(1, 10000000) AS g(x)")
                                   : QStringLiteral("SELECT x FROM generate_series(1, 50) AS g(x)"));
        w.choose("RadioGroup3", serverCursor ? 1 : 0);
        w.choose("RG_DS", 1);
        w.choose("RG_DS", 0); // the grid on the query
        w.click("Led_Query");
        w.click("ST_DS");
        expectLamps(w, clLime, clLime);
        QCOMPARE(w.dialogs.take(), QStringList());
        TDBGridModel *grid = w.form.DBGrid1->gridModel();
        const int shown = grid->rowCount();
        QVERIFY(shown > 0);

        QVERIFY(server.control(QStringLiteral("kill")));
        if (serverCursor) {
            // Scrolled on and on: the rows the socket still held come, then
            // the rest cannot. One message, not one per scroll, and the grid
            // shows every row the dataset read.
            for (int i = 0; i < 20000 && grid->canFetchMore({}) && w.dialogs.shown.isEmpty(); ++i)
                grid->fetchMore({});
            for (int i = 0; i < 5; ++i) {
                w.form.DBGrid1->scrollToBottom();
                QTest::qWait(10);
            }
            const QStringList messages = w.dialogs.take();
            QVERIFY2(messages.size() == 1, qPrintable(messages.join(u" | ").left(500)));
            QCOMPARE(grid->rowCount(), w.form.ADOQuery1->fetchedRowCount());
        }
        QVERIFY(failingClick(w, "But_EX_SQL") != ErrorWhileConnecting);
        expectLamps(w, clRed, clLime);
        QVERIFY(grid->rowCount() >= shown); // the rows read stay on screen
        w.click("Led_Query");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clRed, clRed);

        QVERIFY(server.control(QStringLiteral("start")));
        w.click("Led_Query");
        w.click("But_EX_SQL");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clLime, clLime);
        QVERIFY(grid->rowCount() > 0);
    }

    // Suspended while the connection lamp connects: "Error while connecting"
    // within the bound, the window runs on, and connects once resumed.
    void windowServerSuspended_data() { addTransports(); }
    void windowServerSuspended()
    {
        QFETCH(bool, tcp);
        REQUIRE_SERVER(server);
        WindowDriver w;
        w.click("ST_Connection");
        w.form.Ed_CS->setText(server.connectionString(tcp));
        w.click("Led_Compare");
        QVERIFY(server.control(QStringLiteral("suspend")));
        QCOMPARE(failingClick(w, "Led_connect"), ErrorWhileConnecting);
        expectLamps(w, clRed, clRed);
        QVERIFY(server.control(QStringLiteral("resume")));
        w.click("Led_connect");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clLime, clRed);
    }

    // A statement sent to a suspended server: the progress window's Cancel
    // ends it within the bound (the server answers no cancel request, so the
    // connection is given up and may still run the statement once resumed:
    // the message says so), and the window runs on.
    void windowStatementOnSuspendedServerCancelled_data() { addTransports(); }
    void windowStatementOnSuspendedServerCancelled()
    {
        QFETCH(bool, tcp);
        REQUIRE_SERVER(server);
        WindowDriver w;
        connectWindow(w, server, tcp, QStringLiteral("SELECT 1"));
        QVERIFY(server.control(QStringLiteral("suspend")));
        CancelWhenShown canceller(w.form);
        QCOMPARE(failingClick(w, "But_EX_SQL"), lostAfterCancelText() + u'.');
        QVERIFY(canceller.shown);
        QVERIFY2(canceller.pressed.elapsed() < 3000, qPrintable(QString::number(canceller.pressed.elapsed())));
        expectLamps(w, clRed, clRed);

        QVERIFY(server.control(QStringLiteral("resume")));
        w.click("Led_Query");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clLime, clLime);
    }

    // Connecting to a suspended server shows the progress window; its
    // Cancel ends the connect at once (not after the 5 s bound) and leaves
    // no connection.
    void windowConnectOnSuspendedServerShowsProgress()
    {
        REQUIRE_SERVER(server);
        WindowDriver w;
        w.click("ST_Connection");
        w.form.Ed_CS->setText(server.connectionString(false));
        w.click("Led_Compare");
        QVERIFY(server.control(QStringLiteral("suspend")));
        CancelWhenShown canceller(w.form);
        QCOMPARE(failingClick(w, "Led_connect"), ErrorWhileConnecting);
        QVERIFY(canceller.shown);
        QVERIFY2(canceller.pressed.elapsed() < 1000, qPrintable(QString::number(canceller.pressed.elapsed())));
        expectLamps(w, clRed, clRed);
        QVERIFY(server.control(QStringLiteral("resume")));
        w.click("Led_connect");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clLime, clRed);
    }
};

QTEST_MAIN(TestFailingServer)
#include "test_failing_server.moc"
