// How PostgreSQL's statements wait: on this thread (no thread is started
// for them), with Cancel honoured by the server, and a batch whose later
// statement fails is told as failed, with what it kept.
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/errors.h"
#include "data_access/statement_trace.h"
#include "tests/data_access/engine_fixture.h"
#include <QDir>
#include <QElapsedTimer>
#include <QtTest>

using namespace vettrel;

namespace {

// Runs sleeping, cancelled and failing statements on a PostgreSQL server and checks the thread
// count, the error text and what the tables hold afterwards. Each test takes its connection string
// from the profile filled in initTestCase and is skipped if that profile gives a skip reason. A
// Watcher registers itself as statement observer for its lifetime; on each pulse it samples the
// threads listed in /proc and may ask for a stop. failureOf turns the resulting EOleException into
// text to compare. Because a live Watcher sees later statements too, its scope decides which ones
// it can cancel.
int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// Watches the working statement as the progress window does: records the
// process's threads while it waits, and asks it to stop after `stopAfterMs`.
struct Watcher : StatementObserver {
    QElapsedTimer clock;
    // Negative means never stop. The limit counts from the Watcher's construction, not from the
    // start of a statement.
    qint64 stopAfterMs;
    int mostThreads = 0;
    int pulses = 0;
    explicit Watcher(qint64 stopAfter = -1) : stopAfterMs(stopAfter)
    {
        clock.start();
        addStatementObserver(this);
    }
    ~Watcher() override { removeStatementObserver(this); }
    void statementChanged(const StatementEvent &) override {}
    // Returning true asks for the stop. With 300 that begins once 301 ms have passed, and it stays
    // true on later pulses until stopAfterMs is changed.
    bool statementWorking(const StatementEvent &) override
    {
        ++pulses;
        mostThreads = std::max(mostThreads, threadCount());
        return stopAfterMs >= 0 && clock.elapsed() > stopAfterMs;
    }
};

// Other exception types pass through and fail the test. The marker text makes a missing failure
// visible in the comparison instead of leaving an empty string.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EOleException &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestPostgreSqlWaits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        pg_ = engineNamed(QStringLiteral("postgresql"), dir_.path());
    }
    void statementAndConnectStartNoThread();
    void cancelHonouredByTheServer_data();
    void cancelHonouredByTheServer();
    void failedBatchKeepsNothing_data();
    void failedBatchKeepsNothing();
    void batchSaysWhatItsCommitKept();

private:
    // Sets properties only; a test then calls Open or goes straight to execute. Within this class
    // the name hides QObject::connect.
    void connect(TADOConnection &connection, bool tcp = false)
    {
        connection.setName(QStringLiteral("ADOConnection1"));
        QString cs = pg_.connectionString;
        // replace() does nothing if the host is not spelled this way in the string, which is why
        // cancelHonouredByTheServer checks the resulting address.
        if (tcp) // the suite's server listens on 127.0.0.1 too
            cs.replace(QStringLiteral("Data Source=") + qEnvironmentVariable("VETTREL_PG_HOST"),
                       QStringLiteral("Data Source=127.0.0.1"));
        connection.setConnectionString(cs);
        connection.setLoginPrompt(false);
    }
    int execute(TADOConnection &connection, const QString &sql)
    {
        TADOCommand command;
        command.setName(QStringLiteral("ADOCommand1"));
        command.setConnection(&connection);
        command.setCommandText(sql);
        return command.Execute();
    }
    // The name goes into the text unquoted, so a set-returning call such as generate_series(1, 3)
    // works as well as a table.
    int count(TADOConnection &connection, const QString &table)
    {
        TADOQuery q;
        q.setName(QStringLiteral("Probe"));
        q.setConnection(&connection);
        q.setSQLText(QStringLiteral("SELECT count(*) FROM ") + table);
        q.Open();
        return q.Fields(0).Value().toInt();
    }

    QTemporaryDir dir_;
    EngineProfile pg_;
};

#define REQUIRE_PG()                                                       \
    if (!pg_.skipReason.isEmpty())                                         \
    VETTREL_SKIP_MISSING_ENGINE(pg_.skipReason)

// Counted from inside the wait: a worker would be there while it waits.
void TestPostgreSqlWaits::statementAndConnectStartNoThread()
{
    REQUIRE_PG();
    // Taken before the connection exists, so a thread started by connecting counts as extra.
    const int before = threadCount();
    TADOConnection connection;
    connect(connection);
    TADOQuery q;
    q.setName(QStringLiteral("ADOQuery1"));
    q.setConnection(&connection);
    q.setSQLText(QStringLiteral("SELECT pg_sleep(0.3), 7"));
    Watcher watcher;
    connection.Open(); // traced, so it waits as a statement does
    q.Open();
    QCOMPARE(q.Fields(1).Value().toInt(), 7);
    // Without pulses mostThreads would stay 0 and the thread check below would pass having
    // measured nothing.
    QVERIFY2(watcher.pulses > 5, qPrintable(QString::number(watcher.pulses)));
    qInfo("threads: %d before, %d at most while waiting", before, watcher.mostThreads);
    QVERIFY2(watcher.mostThreads <= before, qPrintable(QStringLiteral("%1 threads before, %2 while waiting")
                                                           .arg(before).arg(watcher.mostThreads)));
}

void TestPostgreSqlWaits::cancelHonouredByTheServer_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("socket") << false;
    QTest::newRow("tcp") << true;
}

// The server answers the cancel: the cancel text, soon, and the connection
// stays and works.
void TestPostgreSqlWaits::cancelHonouredByTheServer()
{
    QFETCH(bool, tcp);
    REQUIRE_PG();
    TADOConnection connection;
    connect(connection, tcp);
    // Opened before the Watcher exists, so connecting neither uses up the 300 ms nor gets
    // cancelled.
    connection.Open();
    Watcher watcher(300);
    QCOMPARE(failureOf([&] { execute(connection, QStringLiteral("SELECT pg_sleep(30)")); }), cancelledText());
    qInfo("ended %lld ms after Cancel", watcher.clock.elapsed() - 300);
    // Measured from the Watcher's construction: 1800 ms in all, far below the 30 s sleep, so only
    // a cancel can end it in time.
    QVERIFY2(watcher.clock.elapsed() < 300 + 1500, qPrintable(QString::number(watcher.clock.elapsed())));
    // The Watcher is still registered and its clock is past 300 ms; without this reset the count
    // below would be cancelled too.
    watcher.stopAfterMs = -1;
    QVERIFY(connection.Connected());
    QCOMPARE(connection.ConnectionString().contains(u"127.0.0.1"), tcp);
    QCOMPARE(count(connection, QStringLiteral("generate_series(1, 3)")), 3);
}

void TestPostgreSqlWaits::failedBatchKeepsNothing_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("serverSays"); // empty: cancelled
    QTest::addColumn<bool>("inTransaction"); // run inside a transaction the user began
    QTest::addColumn<QString>("statement");
    QTest::newRow("division by zero") << "INSERT INTO pw_batch VALUES (1); SELECT 1/0" << "division by zero" << false
                                      << "2 из 2: SELECT 1/0";
    // The final semicolon opens no third statement, and the message shows the line break before
    // INSERT as a space.
    QTest::newRow("duplicate key") << "INSERT INTO pw_batch VALUES (1);\n-- again\nINSERT INTO pw_batch VALUES (1);"
                                   << "duplicate key value violates unique constraint" << false
                                   << "2 из 2: -- again INSERT INTO pw_batch VALUES (1)";
    // Of four semicolons two sit inside literals, which leaves three statements. The lengths are 3
    // and 1, so the inserts do not collide and the division is what fails.
    QTest::newRow("a string holds no separator")
        << "INSERT INTO pw_batch VALUES (length('a;b')); INSERT INTO pw_batch VALUES (length($$;$$)); SELECT 1/0"
        << "division by zero" << false << "3 из 3";
    QTest::newRow("cancelled") << "INSERT INTO pw_batch VALUES (1); SELECT pg_sleep(30)" << QString() << false
                               << "2 из 2: SELECT pg_sleep(30)";
    QTest::newRow("its own BEGIN") << "BEGIN; INSERT INTO pw_batch VALUES (1); SELECT 1/0" << "division by zero" << false
                                   << "3 из 3";
    // Value 2 avoids the key 3 that the test inserts before the batch.
    QTest::newRow("in the user's transaction") << "INSERT INTO pw_batch VALUES (2); SELECT 1/0" << "division by zero"
                                               << true << "2 из 2";
}

// PostgreSQL runs the statements of one text as one transaction (or in the
// one open): the failure of a later one undoes the earlier ones.
void TestPostgreSqlWaits::failedBatchKeepsNothing()
{
    QFETCH(QString, batch);
    QFETCH(QString, serverSays);
    QFETCH(bool, inTransaction);
    QFETCH(QString, statement);
    REQUIRE_PG();
    runDirect(pg_, QStringLiteral("DROP TABLE IF EXISTS pw_batch"));
    runDirect(pg_, QStringLiteral("CREATE TABLE pw_batch (x int PRIMARY KEY)"));
    TADOConnection connection;
    connect(connection);
    // BEGIN sent on its own leaves a transaction open for the batch to join; the row 3 must vanish
    // with it.
    if (inTransaction) {
        execute(connection, QStringLiteral("BEGIN"));
        execute(connection, QStringLiteral("INSERT INTO pw_batch VALUES (3)"));
    }
    QString failure;
    {
        // The block ends the Watcher before the ROLLBACK and the count, which its expired limit
        // would otherwise cancel.
        Watcher watcher(serverSays.isEmpty() ? 300 : -1);
        failure = failureOf([&] { execute(connection, batch); });
    }
    QVERIFY2(failure.startsWith(serverSays.isEmpty() ? cancelledText() : QStringLiteral("ERROR:  ") + serverSays), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("Ошибка в операторе ") + statement), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("Ничего из пакета не сохранено")), qPrintable(failure));
    // Where a transaction stays open, aborted, the message says how it ends.
    const bool aborted = inTransaction || batch.startsWith(u"BEGIN");
    QCOMPARE(failure.contains(u"ROLLBACK"), aborted);
    QVERIFY(connection.Connected());
    // In an aborted transaction PostgreSQL rejects other commands until it is ended, so the count
    // needs this first.
    if (aborted)
        execute(connection, QStringLiteral("ROLLBACK"));
    QCOMPARE(count(connection, QStringLiteral("pw_batch")), 0);
}

// A COMMIT inside the text keeps what came before it; the message says so.
void TestPostgreSqlWaits::batchSaysWhatItsCommitKept()
{
    REQUIRE_PG();
    runDirect(pg_, QStringLiteral("DROP TABLE IF EXISTS pw_commit"));
    runDirect(pg_, QStringLiteral("CREATE TABLE pw_commit (x int PRIMARY KEY)"));
    TADOConnection connection;
    connect(connection);
    const QString failure = failureOf([&] {
        // Statement 2 commits the row 1. Statement 4 repeats that key, and its failure also undoes
        // statement 3, so one row is left.
        execute(connection, QStringLiteral("INSERT INTO pw_commit VALUES (1); COMMIT; INSERT INTO pw_commit VALUES (2); "
                                           "INSERT INTO pw_commit VALUES (1)"));
    });
    QVERIFY2(failure.contains(QStringLiteral("Ошибка в операторе 4 из 4")), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("Сохранены операторы 1–2")), qPrintable(failure));
    QCOMPARE(count(connection, QStringLiteral("pw_commit")), 1);
    // A batch that succeeds opens its last result.
    TADOQuery q;
    q.setName(QStringLiteral("ADOQuery1"));
    q.setConnection(&connection);
    // The rows are now 1, kept by the earlier COMMIT, and 5; ordered by x, the last is 5.
    q.setSQLText(QStringLiteral("INSERT INTO pw_commit VALUES (5); SELECT x FROM pw_commit ORDER BY x"));
    q.Open();
    QCOMPARE(q.RecordCount(), 2);
    q.Last();
    QCOMPARE(q.Fields(0).Value().toInt(), 5);
}

QTEST_GUILESS_MAIN(TestPostgreSqlWaits)
#include "test_postgresql_waits.moc"
