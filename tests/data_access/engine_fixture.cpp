/*
 * Describes the database engines that tests can run against and fills each with the same tables.
 * The names handed out by addEngineRows are the ones engineNamed looks up, and the resulting
 * profile is what createTables and runDirect take; both open a session of their own and close it
 * again. Server and driver settings come from environment variables, and an engine that lacks them
 * stays in the list with a skip reason. SQLite file names are new on each call, so keep one
 * profile through a test: asking for it again leads to another, empty database.
 */
#include "tests/data_access/engine_fixture.h"
#include "data_access/providers/open_session.h"
#include "data_access/errors.h"
#include "data_access/tcustomadodataset.h"
#include "data_access/providers/session.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

using namespace vettrel;

namespace {
QString env(const char *name) { return qEnvironmentVariable(name); }

// Three full pages and ten rows more, so reading to the end has to cross page borders and finish
// with a short page.
constexpr int BigRows = 3 * TCustomADODataSet::PageSize + 10;

QString pgFill() { return QStringLiteral("INSERT INTO da_big SELECT x, 'r' || x FROM generate_series(1, %1) AS g(x)").arg(BigRows); }
QString sqliteFill()
{
    // The recursion adds a row while the last x is below the limit, so the limit itself is the
    // final row: with 3 it yields 1, 2, 3. The second column is the letter r and the number, such
    // as r7.
    return QStringLiteral("INSERT INTO da_big WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                          "SELECT x, 'r' || x FROM c").arg(BigRows);
}
const QString sqliteHuge = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10000000) SELECT x FROM c");
// json('x') fails at run time: malformed JSON.
const QString sqliteFailing = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
    "SELECT CASE WHEN x < 300 THEN x ELSE json('x') END AS v FROM c");
// Rows 1 to 299 return x. In row 300 the divisor 300 - x is 0 and the query fails, after rows have
// already been delivered. The divisor depends on x because PostgreSQL may work out a constant 1 /
// 0 while planning and fail before the first row.
const QString pgFailing =
    QStringLiteral("SELECT CASE WHEN x < 300 THEN x ELSE 1 / (300 - x) END AS v FROM generate_series(1, 1000) AS g(x)");
const QString pgHuge = QStringLiteral("SELECT x FROM generate_series(1, 10000000) AS g(x)");
}

int bigRows() { return BigRows; }

QList<EngineProfile> engineProfiles(const QString &dir)
{
    // One random base name per call; the plain and the ODBC profile add different endings to it,
    // so they never share a file.
    const QString file = dir + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<EngineProfile> out;

    EngineProfile sqlite;
    sqlite.name = QStringLiteral("sqlite");
    sqlite.connectionString = QStringLiteral("Provider=SQLite;Data Source=%1.db").arg(file);
    sqlite.hugeQuery = sqliteHuge;
    sqlite.hugeRows = 10000000;
    sqlite.failsAtRow300 = sqliteFailing;
    sqlite.fillBig = sqliteFill();
    sqlite.exactDecimals = false; // SQLite keeps DECIMAL as REAL
    out << sqlite;

    const QString pgHost = env("VETTREL_PG_HOST"), pgPort = env("VETTREL_PG_PORT"), pgUser = env("VETTREL_PG_USER"),
                  pgPassword = env("VETTREL_PG_PASSWORD"), pgDb = env("VETTREL_PG_DATABASE");
    // The host alone decides whether a server counts as present. An empty reason means the engine
    // can run.
    const QString noPg = pgHost.isEmpty() ? QStringLiteral("VETTREL_PG_* not set: no PostgreSQL server") : QString();

    EngineProfile pg;
    pg.name = QStringLiteral("postgresql");
    pg.withoutCredentials = QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;"
                                           "Persist Security Info=False").arg(pgHost, pgPort, pgDb);
    // Built from the string without credentials, so the two differ only in user and password,
    // which are also kept apart in their own fields.
    pg.connectionString = pg.withoutCredentials + QStringLiteral(";User ID=%1;Password=%2").arg(pgUser, pgPassword);
    pg.userName = pgUser;
    pg.password = pgPassword;
    pg.skipReason = noPg;
    pg.hugeQuery = pgHuge;
    pg.hugeRows = 10000000;
    pg.failsAtRow300 = pgFailing;
    pg.fillBig = pgFill();
    pg.quotedNamesKeepCase = true;
    out << pg;

    EngineProfile odbcSqlite;
    odbcSqlite.name = QStringLiteral("odbc-sqlite");
    odbcSqlite.connectionString =
        QStringLiteral("Provider=MSDASQL;Driver=%1;Database=%2-odbc.db").arg(env("VETTREL_ODBC_SQLITE_DRIVER"), file);
    odbcSqlite.skipReason = env("VETTREL_ODBC_SQLITE_DRIVER").isEmpty()
        ? QStringLiteral("VETTREL_ODBC_SQLITE_DRIVER not set") : QString();
    odbcSqlite.hugeQuery = sqliteHuge;
    odbcSqlite.hugeRows = 10000000;
    odbcSqlite.failsAtRow300 = sqliteFailing;
    odbcSqlite.fillBig = sqliteFill();
    odbcSqlite.exactDecimals = false;
    odbcSqlite.decimalsReported = false;
    out << odbcSqlite;

    EngineProfile odbcPg;
    odbcPg.name = QStringLiteral("odbc-postgresql");
    odbcPg.withoutCredentials =
        QStringLiteral("Provider=MSDASQL;DSN=%1;Persist Security Info=False").arg(env("VETTREL_ODBC_PG_DSN"));
    odbcPg.connectionString = odbcPg.withoutCredentials + QStringLiteral(";User ID=%1;Password=%2").arg(pgUser, pgPassword);
    odbcPg.userName = pgUser;
    odbcPg.password = pgPassword;
    // Needs the server settings as well as the DSN, since the user and password come from the same
    // variables as for the direct connection.
    odbcPg.skipReason = env("VETTREL_ODBC_PG_DSN").isEmpty() || !noPg.isEmpty()
        ? QStringLiteral("VETTREL_ODBC_PG_DSN or the PostgreSQL server not available") : QString();
    odbcPg.hugeQuery = pgHuge;
    odbcPg.hugeRows = 10000000;
    odbcPg.failsAtRow300 = pgFailing;
    odbcPg.fillBig = pgFill();
    odbcPg.quotedNamesKeepCase = true;
    out << odbcPg;

    // The embedded default (catalogs under XDG_DATA_HOME); not in addEngineRows.
    EngineProfile embedded;
    embedded.name = QStringLiteral("embedded");
    embedded.connectionString = QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                               "Initial Catalog=WORK_SQL;Data Source=(localdb)\\SQLEXPRESS");
    // The statements are in SQLite's dialect, whatever provider the connection string names. No
    // huge query is set for this profile.
    embedded.fillBig = sqliteFill();
    embedded.failsAtRow300 = sqliteFailing;
    embedded.exactDecimals = false;
    out << embedded;
    return out;
}

namespace {
// These must match names set in engineProfiles; one that doesn't ends the run in engineNamed.
const char *const EngineRows[] = {"sqlite", "postgresql", "odbc-sqlite", "odbc-postgresql"};
}

void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    for (const char *name : EngineRows)
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Crosses the engines with the cases: two cases give eight rows, named like "sqlite: first case".
// The variant column holds the position in the list, so the order of the cases matters to the test
// that reads it.
void addEngineRows(const QStringList &cases)
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("variant");
    for (const char *name : EngineRows)
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), cases[i])))
                << QString::fromLatin1(name) << i;
}

EngineProfile engineNamed(const QString &wanted, const QString &dir)
{
    for (const EngineProfile &p : engineProfiles(dir))
        if (p.name == wanted)
            return p;
    // qFatal does not return, so no profile is needed after it.
    qFatal("unknown engine");
}

void runDirect(const EngineProfile &engine, const QString &sql)
{
    auto session = openSession(engine.connectionString, cmUnknown, std::nullopt);
    QSqlQuery q = session->newQuery(true, true);
    if (!q.exec(sql))
        throw EOleException(q.lastError().text());
    // The query holds on to the connection and its result. It is finished and replaced by an empty
    // one before the session closes; in createTables the end of each loop pass does the same.
    q.finish();
    q = QSqlQuery();
    session->close();
}

void createTables(const EngineProfile &engine)
{
    auto session = openSession(engine.connectionString, cmUnknown, std::nullopt);
    // The order counts. Tables are dropped first because a server keeps them from one run to the
    // next, and da_big is filled after it is created. The rows hold cases worth keeping: NULL in
    // both amount and qty, a negative amount, a name outside ASCII, and in da_nokey two rows that
    // share the same a.
    const QStringList statements{
        QStringLiteral("DROP TABLE IF EXISTS da_notes"),
        QStringLiteral("DROP TABLE IF EXISTS da_items"),
        QStringLiteral("DROP TABLE IF EXISTS da_nokey"),
        QStringLiteral("DROP TABLE IF EXISTS da_big"),
        QStringLiteral("CREATE TABLE da_items (id INTEGER PRIMARY KEY, name VARCHAR(100) NOT NULL, "
                       "amount DECIMAL(18,2), qty INTEGER)"),
        QStringLiteral("INSERT INTO da_items VALUES (1, 'alpha', 1234.50, 10), (2, 'beta', 0.05, 20), "
                       "(3, 'gamma', NULL, 30), (4, 'delta', -7.25, NULL), (5, 'Альфа', 99.99, 50)"),
        QStringLiteral("CREATE TABLE da_notes (id INTEGER PRIMARY KEY, item_id INTEGER, note VARCHAR(40))"),
        QStringLiteral("INSERT INTO da_notes VALUES (1, 1, 'first'), (2, 2, 'second')"),
        QStringLiteral("CREATE TABLE da_nokey (a INTEGER, b VARCHAR(40))"),
        QStringLiteral("INSERT INTO da_nokey VALUES (1, 'one'), (2, 'two'), (2, 'two-bis')"),
        QStringLiteral("CREATE TABLE da_big (id INTEGER PRIMARY KEY, v VARCHAR(20))"),
        engine.fillBig,
    };
    // A failed statement is recorded with its text and the driver's message, and the loop goes on,
    // so the session is still closed. QFAIL would return from here at once.
    for (const QString &sql : statements) {
        QSqlQuery q = session->newQuery(true, true);
        if (!q.exec(sql))
            QTest::qFail(qPrintable(sql + QStringLiteral(": ") + q.lastError().text()), __FILE__, __LINE__);
    }
    session->close();
}
