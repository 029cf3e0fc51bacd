// A connection whose server process was killed under it: the statement
// that meets the loss fails, the connection then reads closed (its lamp
// turns), and the next use connects afresh.
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/errors.h"
#include "tests/data_access/engine_fixture.h"
#include <QtTest>

using namespace vettrel;

// Runs one kill-and-recover sequence per driver. A query learns the process id of its own server
// session, a statement sent outside that connection ends the process, and two further opens of the
// same query show first the failure and then the recovery. The order matters: the id has to be
// read while the session still lives.
class TestLostConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void killedBackend_data();
    void killedBackend();

private:
    QTemporaryDir dir_;
};

void TestLostConnection::killedBackend_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
    QTest::newRow("odbc-postgresql") << QStringLiteral("odbc-postgresql");
}

void TestLostConnection::killedBackend()
{
    QFETCH(QString, engine);
    const EngineProfile profile = engineNamed(engine, dir_.path());
    // The kill is sent through the plain PostgreSQL profile whichever engine is under test.
    const EngineProfile pg = engineNamed(QStringLiteral("postgresql"), dir_.path());
    if (!profile.skipReason.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(profile.skipReason);
    TADOConnection connection;
    connection.setName(QStringLiteral("ADOConnection1"));
    connection.setConnectionString(profile.connectionString);
    TADOQuery query;
    query.setName(QStringLiteral("ADOQuery1"));
    query.setConnection(&connection);
    query.setSQLText(QStringLiteral("SELECT pg_backend_pid()"));
    query.Open();
    const QString pid = query.Fields(0).AsString();
    query.Close();
    // Closing the query must leave the connection open, or the next Open() would start a new
    // session and never meet the killed one.
    QVERIFY(connection.Connected());

    runDirect(pg, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    bool failed = false;
    try {
        query.Open();
    } catch (const EOleException &) {
        failed = true;
    }
    QVERIFY(failed);
    QVERIFY2(!connection.Connected(), "a connection whose server process was killed still reads open");

    query.Open(); // connects afresh
    // A different process id proves that a new server session answered.
    QVERIFY(query.Fields(0).AsString() != pid);
    QVERIFY(connection.Connected());
}

QTEST_GUILESS_MAIN(TestLostConnection)
#include "test_lost_connection.moc"
