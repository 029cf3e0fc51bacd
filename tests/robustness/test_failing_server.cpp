// A PostgreSQL server that stops, dies or hangs under the components: every
// operation that needs it fails within the provider's bound with the
// database's message, the connection then reads closed, and once the server
// is back the same operations work again.
#include "data_access/ado_connection.h"
#include "data_access/ado_query.h"
#include "data_access/errors.h"
#include "tests/robustness/pg_control.h"
#include <QElapsedTimer>
#include <QtTest>
#include <functional>

namespace {

// Well above the provider's connect timeout (5 s), well below forever.
constexpr qint64 BoundMs = 20000;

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

private slots:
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
};

QTEST_GUILESS_MAIN(TestFailingServer)
#include "test_failing_server.moc"
