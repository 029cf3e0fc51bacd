// Cancel over psqlODBC when the server does not answer (SIGSTOP): the driver
// waits inside its calls and answers no cancel, so the window gets itself
// back by giving the connection up, says so, and connects afresh once the
// server is back.
#include "tests/main_window/window_driver.h"

#include "data_access/providers/odbc/odbc_waiting_call.h"
#include "data_access/errors.h"
#include "data_access/statement_trace.h"
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "feedback/journal_window.h"
#include "tests/main_window/progress_canceller.h"
#include "tests/data_access/stop_after.h"
#include "tests/robustness/pg_control.h"
#include <QElapsedTimer>
#include <QTableWidget>
#include <QtTest>
#include <functional>

using namespace vettrel;

namespace {

// Cancel gives the window back within this, whatever the server does.
constexpr qint64 WindowBackMs = 3000;

QString odbcString(const PgServer &server, bool tcp)
{
    return QStringLiteral("Provider=MSDASQL;Driver={%1};Servername=%2;Port=%3;Database=%4;UID=%5;PWD=%6")
        .arg(qEnvironmentVariable("VETTREL_ODBC_PG_DRIVER"), tcp ? QStringLiteral("127.0.0.1") : server.host,
             server.port, server.database, server.user, server.password);
}

} // namespace

class TestOdbcCancel : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

    static void connectWindow(WindowDriver &w, const QString &cs, const QString &sql)
    {
        w.click("ST_Connection");
        w.form.Ed_CS->setText(cs);
        w.click("Led_Compare");
        w.tick();
        w.click("Led_connect");
        w.click("ST_Query");
        w.form.Memo_SQL->setText(sql);
        w.click("But_Rec");
        QCOMPARE(w.dialogs.take().join(u" | "), QString());
        w.tick();
        QCOMPARE(w.form.Led_connect->Color(), clLime);
    }
    // Clicks `name` with the server suspended and presses Cancel once the
    // progress window shows; the one message shown.
    static QString cancelledClick(WindowDriver &w, const char *name, std::function<void()> whileShown = {})
    {
        CancelWhenShown canceller(w.form, std::move(whileShown));
        w.click(name);
        if (!canceller.shown)
            QTest::qFail("no progress window", __FILE__, __LINE__);
        else if (canceller.pressed.elapsed() > WindowBackMs)
            QTest::qFail(qPrintable(QStringLiteral("the window came back %1 ms after Cancel")
                                        .arg(canceller.pressed.elapsed())),
                         __FILE__, __LINE__);
        const QStringList shown = w.dialogs.take();
        if (shown.size() != 1)
            QTest::qFail(qPrintable(QStringLiteral("%1 showed: %2").arg(name, shown.join(u" | "))), __FILE__, __LINE__);
        return shown.value(0);
    }
    // What the journal's last line says of the last operation's failure.
    static QString lastFailure(WindowDriver &w)
    {
        QTableWidget *t = w.form.findChild<JournalWindow *>()->table();
        return t->rowCount() ? t->item(t->rowCount() - 1, JournalWindow::Failure)->text() : QString();
    }
    static void expectLamps(WindowDriver &w, TColor connect, TColor query)
    {
        w.tick();
        QCOMPARE(w.form.Led_connect->Color(), connect);
        QCOMPARE(w.form.Led_Query->Color(), query);
    }
    // The blocked driver calls return once the server runs again, and what
    // they held is freed then.
    static void expectBlockedCallsFreed()
    {
        QTRY_COMPARE_WITH_TIMEOUT(odbcCallsStillBlocked(), 0, 20000);
    }

private slots:
    void initTestCase()
    {
        data_ = useFreshDataFolder();
        if (qEnvironmentVariable("VETTREL_ODBC_PG_DRIVER").isEmpty())
            VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("VETTREL_ODBC_PG_DRIVER not set"));
    }

    // A statement (an ExecSQL, an open) the server never answers: Cancel
    // asks the driver, which waits for the server too; the connection is
    // given up, and the message says the server may still finish it.
    void statementOnSuspendedServer_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("socket, ExecSQL") << false << QByteArray("But_EX_SQL");
        QTest::newRow("tcp, open") << true << QByteArray("Led_Query");
    }
    void statementOnSuspendedServer()
    {
        QFETCH(bool, tcp);
        QFETCH(QByteArray, button);
        REQUIRE_SERVER(server);
        WindowDriver w;
        connectWindow(w, odbcString(server, tcp), QStringLiteral("SELECT 1 AS one"));
        QVERIFY(server.control(QStringLiteral("suspend")));
        QCOMPARE(cancelledClick(w, button.constData()), lostAfterCancelText() + u'.');
        QVERIFY2(lastFailure(w).startsWith(lostAfterCancelText()), qPrintable(lastFailure(w)));
        expectLamps(w, clRed, clRed);
        QVERIFY(odbcCallsStillBlocked() > 0);

        QVERIFY(server.control(QStringLiteral("resume")));
        expectBlockedCallsFreed();
        w.click("Led_Query");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clLime, clLime);
        QCOMPARE(w.form.ADOQuery1->FieldByName(QStringLiteral("one")).AsString(), QStringLiteral("1"));
    }

    // A result read a page at a time (psqlODBC fetches 1024 rows a round
    // trip, and the rowsets between trips come from its memory): the server
    // stops while a later page is being made, for rowsets of any width.
    void readOnSuspendedServer_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<int>("slowRow");
        QTest::newRow("narrow rows, second page") << QStringLiteral("g") << 1100;
        QTest::newRow("wide rows, fourth page") << QStringLiteral("g, repeat('x', 3000) AS wide") << 3100;
    }
    void readOnSuspendedServer()
    {
        QFETCH(QString, columns);
        QFETCH(int, slowRow);
        REQUIRE_SERVER(server);
        WindowDriver w;
        connectWindow(w, odbcString(server, false),
                      QStringLiteral("SELECT %1, CASE WHEN g = %2 THEN (SELECT 1 FROM pg_sleep(8)) END AS slow "
                                     "FROM generate_series(1, 5000) AS s(g)")
                          .arg(columns)
                          .arg(slowRow));
        const QString shown = cancelledClick(w, "Led_Query", [&] { QVERIFY(server.control(QStringLiteral("suspend"))); });
        QCOMPARE(shown, lostAfterCancelText() + u'.');
        expectLamps(w, clRed, clRed);

        QVERIFY(server.control(QStringLiteral("resume")));
        expectBlockedCallsFreed();
        w.form.Memo_SQL->setText(QStringLiteral("SELECT 1 AS one"));
        w.click("But_Rec");
        w.click("Led_Query");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clLime, clLime);
    }

    // A command with bound values, given up: the driver may read them after
    // the command has gone, so it reads copies. Run again once the server
    // is back, it connects afresh and binds them anew.
    void commandWithParametersOnSuspendedServer()
    {
        REQUIRE_SERVER(server);
        TADOConnection connection;
        connection.setName(QStringLiteral("ADOConnection1"));
        connection.setConnectionString(odbcString(server, false));
        TADOCommand command;
        command.setName(QStringLiteral("ADOCommand1"));
        command.setConnection(&connection);
        command.setCommandText(QStringLiteral("SELECT CAST(:t AS text), CAST(:n AS integer), CAST(:b AS bytea)"));
        command.setParameter(QStringLiteral("t"), QString(5000, u'я'));
        command.setParameter(QStringLiteral("n"), 42);
        command.setParameter(QStringLiteral("b"), QByteArray(3000, '\x7f'));
        connection.setConnected(true);
        QVERIFY(server.control(QStringLiteral("suspend")));
        qint64 took = 0;
        QCOMPARE(failureStoppedAfter(300, [&] { command.Execute(); }, &took), lostAfterCancelText());
        QVERIFY2(took < 300 + WindowBackMs, qPrintable(QString::number(took)));
        QVERIFY(!connection.Connected());

        QVERIFY(server.control(QStringLiteral("resume")));
        expectBlockedCallsFreed();
        QCOMPARE(command.Execute(), -1);
        QVERIFY(connection.Connected());
    }

    // The window closed while the given-up call still waits: nothing it
    // held is touched, and it is freed once the server answers.
    void windowClosedWhileGivenUpCallWaits()
    {
        REQUIRE_SERVER(server);
        {
            WindowDriver w;
            connectWindow(w, odbcString(server, false), QStringLiteral("SELECT 1 AS one"));
            QVERIFY(server.control(QStringLiteral("suspend")));
            QCOMPARE(cancelledClick(w, "But_EX_SQL"), lostAfterCancelText() + u'.');
        }
        QVERIFY(odbcCallsStillBlocked() > 0);
        QVERIFY(server.control(QStringLiteral("resume")));
        expectBlockedCallsFreed();
    }

    // A connect to a suspended server is given up at Cancel, not at the
    // driver's login timeout.
    void connectToSuspendedServer()
    {
        REQUIRE_SERVER(server);
        WindowDriver w;
        w.click("ST_Connection");
        w.form.Ed_CS->setText(odbcString(server, false));
        w.click("Led_Compare");
        QVERIFY(server.control(QStringLiteral("suspend")));
        QCOMPARE(cancelledClick(w, "Led_connect"), QStringLiteral("Error while connecting"));
        QCOMPARE(lastFailure(w), cancelledText());
        expectLamps(w, clRed, clRed);

        QVERIFY(server.control(QStringLiteral("resume")));
        expectBlockedCallsFreed();
        w.click("Led_connect");
        QCOMPARE(w.dialogs.take(), QStringList());
        expectLamps(w, clLime, clRed);
    }
};

QTEST_MAIN(TestOdbcCancel)
#include "test_odbc_cancel.moc"
