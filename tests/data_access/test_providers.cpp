// Every provider really connecting: the embedded instances, SQLite files,
// PostgreSQL (VETTREL_PG_*), and ODBC through the test-local drivers.
#include "data_access/errors.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/qt_session.h"
#include "data_access/providers/session.h"
#include "data_access/providers/sqlite/sqlserver_dialect.h"
#include "tests/data_access/test_provider_sockets.h"
#include "tests/data_access/missing_engine.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace vettrel;

namespace {

// Opens sessions through openSession for each provider and checks engine, read-only mode, column
// types, refusal texts, and that passwords stay out of connection strings and errors. scalar sends
// a query through the session's nativeSql and returns one value; failureOf returns the text of an
// EOleException. Embedded catalogs are found through XDG_DATA_HOME, which initTestCase points at a
// temporary folder; tests that redirect it put it back before their final checks. PostgreSQL and
// ODBC tests depend on environment variables and are skipped or left without rows when these are
// unset. Catalogs created by one test remain for later ones.
const QString kDefault = QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                                        "Initial Catalog=WORK_SQL;Data Source=(localdb)\\SQLEXPRESS");

QString env(const char *name) { return qEnvironmentVariable(name); }

// The arg() with several arguments replaces all markers in one pass, so a percent sign followed by
// a digit in a password is not taken for a marker.
QString pgString()
{
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(env("VETTREL_PG_HOST"), env("VETTREL_PG_PORT"), env("VETTREL_PG_DATABASE"), env("VETTREL_PG_USER"),
             env("VETTREL_PG_PASSWORD"));
}

// Uses the driver's own keys, Servername, UID and PWD. passwordInsideExtendedPropertiesIsDropped
// cuts off the leading provider pair by its length, so the text must keep starting with it.
QString odbcPgString()
{
    return QStringLiteral("Provider=MSDASQL;Driver={%1};Servername=%2;Port=%3;Database=%4;UID=%5;PWD=%6")
        .arg(env("VETTREL_ODBC_PG_DRIVER"), env("VETTREL_PG_HOST"), env("VETTREL_PG_PORT"), env("VETTREL_PG_DATABASE"),
             env("VETTREL_PG_USER"), env("VETTREL_PG_PASSWORD"));
}

// Only the host is looked at; the port, database, user and password are taken to be set along with
// it.
bool havePg() { return !env("VETTREL_PG_HOST").isEmpty(); }
bool haveOdbc() { return !env("VETTREL_ODBC_SQLITE_DRIVER").isEmpty(); }

// An empty result throws as well as a failed query, and then the error text may be empty. The
// value is returned by copy and the query is destroyed on return, so no half-read statement is
// left open on the session.
QVariant scalar(const Session &s, const QString &sql)
{
    QSqlQuery q = s.newQuery(true, true);
    if (!q.exec(s.nativeSql(sql)) || !q.next())
        throw EOleException(q.lastError().text());
    return q.value(0);
}

// Returns an empty string when nothing was thrown, so a check with contains() fails on an
// unexpected success. Exceptions other than EOleException pass through.
QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EOleException &e) {
        return e.message();
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows of the slot it is named after.
class TestProviders : public QObject {
    Q_OBJECT
    QTemporaryDir data_;
    // Outlives the single rows of readOnlyOnEveryEngine, two of which share one file in it.
    QTemporaryDir files_;
    // The process id keeps table names apart when several runs use one PostgreSQL server.
    QString tableSuffix_ = QString::number(QCoreApplication::applicationPid());

    QString localDb(const QString &rest) const { return data_.filePath(QStringLiteral("vettrel/localdb/") + rest); }

private slots:
    void initTestCase()
    {
        QVERIFY(data_.isValid());
        // The embedded catalogs of this run live in a folder of its own.
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    }

    void embeddedDefaultCreatesTheDemoCatalog()
    {
        // Holds only while no earlier test has opened this catalog, so this slot must stay the
        // first one to do so.
        QVERIFY(!QFile::exists(localDb(QStringLiteral("SQLEXPRESS/WORK_SQL.sqlite"))));
        auto s = openSession(kDefault, cmShareExclusive, std::nullopt);
        QVERIFY(QFile::exists(localDb(QStringLiteral("SQLEXPRESS/WORK_SQL.sqlite"))));
        QCOMPARE(s->engine(), Engine::SQLite);
        QCOMPARE(s->mode(), cmShareExclusive);
        QVERIFY(!s->isReadOnly());
        QCOMPARE(s->connectionString(), kDefault);
        // In write-ahead mode a reader does not block a writer, which
        // embeddedHalfReadStatementDoesNotBlockWriters relies on.
        QCOMPARE(scalar(*s, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(scalar(*s, QStringLiteral("select count(*) from Nalog")).toInt(), 8);
        QCOMPARE(scalar(*s, QStringLiteral("Select count(*) From GLSGrafic")).toInt(), 600);
        QCOMPARE(scalar(*s, QStringLiteral("select count(*) from [Fin_REESTR]")).toInt(), 2000);
        // SQLite has no dbo schema here; the name works because scalar sends the text through
        // nativeSql first.
        QCOMPARE(scalar(*s, QStringLiteral("select count(*) from dbo.SQL_Grafic")).toInt(), 6);
        QCOMPARE(scalar(*s, QStringLiteral("select Name from Nalog where Nalog_ID = 1")).toString(), QStringLiteral("НДС"));
        QVERIFY(scalar(*s, QStringLiteral("select count(*) from Fin_REESTR where Nalog_ID is null")).toInt() > 0);
        // Primary keys hold.
        QSqlQuery dup = s->newQuery(true, true);
        QVERIFY(!dup.exec(QStringLiteral("insert into Nalog (Nalog_ID, Name, Rate, Valid_From) values (1, 'x', '1', '2020-01-01')")));

        // Decimals stay exact and say so; dates are dates.
        QSqlQuery q = s->newQuery(true, true);
        QVERIFY(q.exec(QStringLiteral("select Reestr_ID, Doc_Date, Summa, Created from Fin_REESTR where Reestr_ID = 7")));
        QVERIFY(q.next());
        const QList<ColumnDescription> cols = s->describeColumns(q, true);
        QCOMPARE(cols.size(), 4);
        QCOMPARE(cols[1].type, ftDate);
        QCOMPARE(cols[2].type, ftBCD);
        QCOMPARE(cols[2].scale, 2);
        QCOMPARE(cols[2].baseTable, QStringLiteral("Fin_REESTR"));
        QCOMPARE(cols[2].baseColumn, QStringLiteral("Summa"));
        QCOMPARE(cols[3].type, ftDateTime);
        QCOMPARE(q.value(2).toString(), QStringLiteral("8331.03")); // 100000 + 7 * 104729 kopecks
        QCOMPARE(cols[0].type, ftInteger);
        // The flag alone changes the description: Summa is ftBCD with true and ftFloat with false,
        // on the same executed query.
        QCOMPARE(s->describeColumns(q, false)[2].type, ftFloat);
    }

    // Test programs run side by side on one data folder: the first connects
    // of several connections at once build the catalog once, and all see it whole.
    void embeddedFirstConnectsAtOnce()
    {
        QTemporaryDir fresh;
        // The variable belongs to the whole process, so it is set before the threads start and
        // changed back only after the join.
        qputenv("XDG_DATA_HOME", fresh.path().toUtf8());
        // -1 marks a thread that got no count. The list has its full size from the start, and each
        // thread writes just its own element.
        QList<int> counts(4, -1);
        std::vector<std::thread> threads;
        for (int i = 0; i < counts.size(); ++i)
            threads.emplace_back([&counts, i] {
                // An exception leaving a thread function would end the whole program; here it
                // shows up as a remaining -1.
                try {
                    // Opened, used and destroyed in one thread, because a QSqlDatabase connection
                    // may be used only from the thread that created it.
                    auto s = openSession(kDefault, cmUnknown, std::nullopt);
                    counts[i] = scalar(*s, QStringLiteral("select count(*) from Fin_REESTR")).toInt();
                } catch (const Exception &) {
                }
            });
        for (std::thread &t : threads)
            t.join();
        // Restored before the checks: a failing QCOMPARE returns at once, and later tests would be
        // left pointing at a deleted folder.
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        QCOMPARE(counts, QList<int>(4, 2000));
        // Any leftover beside the catalog, such as a half-built copy or SQLite's -wal file, would
        // fail this.
        QCOMPARE(QDir(fresh.filePath(QStringLiteral("vettrel/localdb/SQLEXPRESS"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("WORK_SQL.sqlite")});
        // The user's data is the user's alone.
        for (const char *folder : {"vettrel", "vettrel/localdb", "vettrel/localdb/SQLEXPRESS"})
            QCOMPARE(int(QFileInfo(fresh.filePath(QLatin1String(folder))).permissions() & 0x0077), 0); // group, others
    }

    // A known catalog left as a file of 0 bytes is built again; one whose
    // write-ahead log may hold its rows is not touched.
    void embeddedRebuildsAnEmptyCatalogFile()
    {
        QTemporaryDir fresh;
        qputenv("XDG_DATA_HOME", fresh.path().toUtf8());
        const QString folder = fresh.filePath(QStringLiteral("vettrel/localdb/SQLEXPRESS"));
        QVERIFY(QDir().mkpath(folder));
        QFile empty(folder + QStringLiteral("/WORK_SQL.sqlite"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        int rows = -1;
        try {
            auto s = openSession(kDefault, cmUnknown, std::nullopt);
            rows = scalar(*s, QStringLiteral("select count(*) from Nalog")).toInt();
        } catch (const Exception &e) {
            // Reported and not rethrown, so the second half still runs and the folder is restored;
            // rows stays -1 and fails the check below.
            QWARN(qPrintable(e.message()));
        }
        QFile wal(folder + QStringLiteral("/ALARM.sqlite-wal"));
        // A log that is not empty beside an empty ALARM file is the case in which the provider
        // must not rebuild.
        QVERIFY(wal.open(QIODevice::WriteOnly) && wal.write("not empty") > 0);
        wal.close();
        QFile alarm(folder + QStringLiteral("/ALARM.sqlite"));
        QVERIFY(alarm.open(QIODevice::WriteOnly));
        alarm.close();
        int alarmTables = -1;
        try {
            // replace() changes the string in place, hence the copy. WORK_SQL occurs only as the
            // catalog's name, so the instance stays the same.
            auto s = openSession(QString(kDefault).replace(QStringLiteral("WORK_SQL"), QStringLiteral("ALARM")),
                                 cmUnknown, std::nullopt);
            alarmTables = scalar(*s, QStringLiteral("select count(*) from sqlite_schema")).toInt();
        } catch (const Exception &e) {
            QWARN(qPrintable(e.message()));
        }
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        QCOMPARE(rows, 8);
        // Zero means the catalog opened but got no demo tables; a rebuilt one would have some, and
        // a refused one would leave -1.
        QCOMPARE(alarmTables, 0);
    }

    void embeddedRefusesLikeAServer_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<QString>("message");
        const QString login = QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.");
        QTest::newRow("unknown catalog") << "(localdb)\\SQLEXPRESS" << "NOPE" << login.arg(u"NOPE");
        QTest::newRow("catalog reaching out of the instance")
            << "(localdb)\\SQLEXPRESS" << "../../escaped" << login.arg(u"../../escaped");
        QTest::newRow("unknown instance") << "(localdb)\\OTHER" << "WORK_SQL" << "SQL Server does not exist or access denied.";
        QTest::newRow("instance name reaching out") << "(localdb)\\..\\x" << "WORK_SQL" << "SQL Server does not exist";
    }
    void embeddedRefusesLikeAServer()
    {
        QFETCH(QString, dataSource);
        QFETCH(QString, catalog);
        QFETCH(QString, message);
        const QString text = failureOf([&] {
            openSession(QStringLiteral("Provider=SQLOLEDB;Initial Catalog=%1;Data Source=%2").arg(catalog, dataSource),
                        cmUnknown, std::nullopt);
        });
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY(!QFile::exists(localDb(QStringLiteral("escaped.sqlite"))));
        // From vettrel/localdb/SQLEXPRESS the name ../../escaped leads up to vettrel, so a file
        // would have appeared here.
        QVERIFY(!QFile::exists(data_.filePath(QStringLiteral("vettrel/escaped.sqlite"))));
        QVERIFY(!QDir(localDb(QStringLiteral("OTHER"))).exists());
    }

    // Follows one SELECT INTO from translation to its effects: the new table lands in the
    // session's own catalog with the 50 source rows. The last check calls nativeSql without
    // running anything, so an unknown catalog is refused already during translation.
    void embeddedRunsSelectIntoFromAnotherCatalog()
    {
        // Newer provider names and any case of the catalog reach the same instance.
        auto s = openSession(QStringLiteral("Provider=MSOLEDBSQL19;Data Source=(LocalDB)\\sqlexpress;Initial Catalog=work_sql"),
                             cmUnknown, std::nullopt);
        const QString start = QStringLiteral("SELECT * INTO DUBL_contract FROM ALARM..[ALARM_contract]");
        QSqlQuery q = s->newQuery(true, false);
        QVERIFY2(q.exec(s->nativeSql(start)), qPrintable(q.lastError().text()));
        QVERIFY(!q.isSelect()); // ran, and yields no rows
        QCOMPARE(scalar(*s, QStringLiteral("select count(*) from DUBL_contract")).toInt(), 50);
        QCOMPARE(scalar(*s, QStringLiteral("select Client from ALARM.dbo.ALARM_contract where Contract_ID = 2")).toString(),
                 QStringLiteral("ИП Кузнецова А. В."));
        QVERIFY(QFile::exists(localDb(QStringLiteral("SQLEXPRESS/ALARM.sqlite"))));
        // The second run meets the table of the first, as on a server.
        QSqlQuery again = s->newQuery(true, false);
        QVERIFY(!again.exec(s->nativeSql(start)));
        QVERIFY(again.lastError().text().contains(u"already exists"));
        // Read-only sessions reach other catalogs read-only too.
        auto ro = openSession(kDefault, cmRead, std::nullopt);
        QCOMPARE(scalar(*ro, QStringLiteral("select count(*) from ALARM..ALARM_contract")).toInt(), 50);
        QSqlQuery w = ro->newQuery(true, true);
        QVERIFY(!w.exec(ro->nativeSql(QStringLiteral("delete from ALARM..ALARM_contract"))));
        // A catalog that does not exist is named in the refusal.
        QVERIFY(failureOf([&] { s->nativeSql(QStringLiteral("select * from NOPE..[x]")); })
                    .contains(u"Database 'NOPE' does not exist"));
    }

    void dialectTranslation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Catalogs the text refers to other than the session's own, spelled as in the text.
        QTest::addColumn<QStringList>("catalogs");
        // INTO and its target leave the select list and move into CREATE TABLE; the spaces on
        // either side of them remain, hence the two blanks before FROM.
        QTest::newRow("select into, other catalog")
            << "SELECT * INTO DUBL_contract FROM ALARM..[ALARM_contract]"
            << "CREATE TABLE DUBL_contract AS SELECT *  FROM \"ALARM\".\"ALARM_contract\"" << QStringList{"ALARM"};
        // The FROM inside the parentheses does not end the outer select list, so the INTO after it
        // is still recognised.
        QTest::newRow("into after a subquery and a qualified target")
            << "select (select max(a) from t) as m, b into [new].[x] from u"
            << "CREATE TABLE \"new\".\"x\" AS select (select max(a) from t) as m, b  from u" << QStringList{};
        // The own catalog becomes SQLite's main schema and is not reported; dbo disappears, with
        // or without a catalog before it.
        QTest::newRow("own catalog is main, dbo dropped")
            << "select * from WORK_SQL.dbo.Nalog n join dbo.GLSGrafic g on 1=1"
            << "select * from main.Nalog n join GLSGrafic g on 1=1" << QStringList{};
        QTest::newRow("insert into stays, catalog still attached")
            << "INSERT INTO t SELECT * FROM alarm..c" << "INSERT INTO t SELECT * FROM \"alarm\".c" << QStringList{"alarm"};
        QTest::newRow("strings and comments untouched")
            << "select 'x INTO y', a..b -- INTO z\nfrom t /* ALARM..x */"
            << "select 'x INTO y', \"a\".b -- INTO z\nfrom t /* ALARM..x */" << QStringList{"a"};
        // The only INTO outside a string has no target after it, so the text comes back unchanged.
        QTest::newRow("into after from is not select into")
            << "select a from t where b = 'into' union select 1 into" << "select a from t where b = 'into' union select 1 into"
            << QStringList{};
        // Each semicolon starts afresh, so both statements get their own CREATE TABLE.
        QTest::newRow("each statement of a batch") << "select 1 into t; select 2 into [u]"
                                                   << "CREATE TABLE t AS select 1 ; CREATE TABLE \"u\" AS select 2 "
                                                   << QStringList{};
        // Inside brackets ]] stands for one ], and a double quote has to be doubled in the new
        // quoting: [a]]b] becomes "a]b" and [q"] becomes "q""".
        QTest::newRow("brackets holding ] and \"") << "select [a]]b], [q\"] from [t] where x = '[s]'"
                                                 << "select \"a]b\", \"q\"\"\" from \"t\" where x = '[s]'" << QStringList{};
        QTest::newRow("unterminated string does not crash") << "select 'abc" << "select 'abc" << QStringList{};
        // x.dbo.y follows the same rule as a table name: dbo goes, and x is reported as a catalog.
        QTest::newRow("three-part column stays") << "select x.dbo.y" << "select \"x\".y" << QStringList{"x"};
    }
    void dialectTranslation()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QStringList, catalogs);
        const DialectTranslation t = translateSqlServerText(text, QStringLiteral("WORK_SQL"));
        QCOMPARE(t.text, expected);
        QCOMPARE(t.catalogs, catalogs);
    }

    void embeddedHalfReadStatementDoesNotBlockWriters()
    {
        auto reader = openSession(kDefault, cmShareDenyNone, std::nullopt);
        auto writer = openSession(kDefault, cmShareDenyNone, std::nullopt);
        QSqlQuery half = reader->newQuery(true, true);
        QVERIFY(half.exec(QStringLiteral("select * from Fin_REESTR")));
        // One of 2000 rows has been fetched, so the statement is still active and holds its read
        // snapshot while the other session writes.
        QVERIFY(half.next());
        QSqlQuery w = writer->newQuery(true, true);
        QVERIFY2(w.exec(QStringLiteral("update SQL_Grafic set End_Date = '2025-01-01' where Grafic_ID = 1")),
                 qPrintable(w.lastError().text()));
        QVERIFY(half.next());
    }

    void sqliteFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.db"));
        {
            // The provider name is matched without regard to case, and cmReadWrite creates a
            // missing file.
            auto s = openSession(QStringLiteral("Provider=sqlite;Data Source=") + path, cmReadWrite, std::nullopt);
            QVERIFY(QFile::exists(path));
            QSqlQuery q = s->newQuery(true, true);
            QVERIFY(q.exec(QStringLiteral("create table t (id integer primary key, amount DECIMAL(10,2), d date)")));
            // The table is empty, so the types below can come only from the declared ones:
            // DECIMAL(10,2) gives ftBCD with scale 2.
            QVERIFY(q.exec(QStringLiteral("select * from t")));
            const QList<ColumnDescription> cols = s->describeColumns(q, true);
            QVERIFY(cols[1].type == ftBCD && cols[1].scale == 2);
            QCOMPARE(cols[2].type, ftDate);
        }
        auto memory = openSession(QStringLiteral("Provider=SQLite;Data Source=:memory:"), cmUnknown, std::nullopt);
        QCOMPARE(scalar(*memory, QStringLiteral("select 6*7")).toInt(), 42);

        QFile junk(dir.filePath(QStringLiteral("junk.db")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The content must not be empty: SQLite takes a file of 0 bytes for a new database and
        // would not complain.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(failureOf([&] {
                    openSession(QStringLiteral("Provider=SQLite;Data Source=") + junk.fileName(), cmUnknown, std::nullopt);
                }).contains(u"not a database"));
        QVERIFY(!failureOf([&] {
                     openSession(QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("no.db")),
                                 cmRead, std::nullopt);
                 }).isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("no.db"))));
    }

    // Each engine writes read-write and refuses an INSERT read-only, by its own means.
    void readOnlyOnEveryEngine_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("table");
        // The sqlite and odbc sqlite rows use this one file, under different table names, and each
        // row drops its table at the end.
        const QString file = files_.filePath(QStringLiteral("ro.db"));
        QTest::newRow("embedded") << kDefault << QStringLiteral("ro_t");
        QTest::newRow("sqlite") << QStringLiteral("Provider=SQLite;Data Source=") + file << QStringLiteral("ro_t");
        // A missing engine leaves its rows out here, so the test itself has no skip.
        if (havePg())
            QTest::newRow("postgresql") << pgString() << QStringLiteral("ro_pg_") + tableSuffix_;
        if (haveOdbc()) {
            QTest::newRow("odbc sqlite") << QStringLiteral("Provider=MSDASQL;Driver={%1};Database=%2")
                                                .arg(env("VETTREL_ODBC_SQLITE_DRIVER"), file)
                                         << QStringLiteral("ro_odbc");
            if (havePg())
                QTest::newRow("odbc postgresql") << odbcPgString() << QStringLiteral("ro_odbc_") + tableSuffix_;
        }
    }
    void readOnlyOnEveryEngine()
    {
        QFETCH(QString, connection);
        QFETCH(QString, table);
        {
            // This session is closed at the end of the block, so the read-only one below starts
            // with a finished table and one row in it.
            auto rw = openSession(connection, cmReadWrite, std::nullopt);
            QSqlQuery q = rw->newQuery(true, true);
            QVERIFY2(q.exec(QStringLiteral("create table %1 (id integer)").arg(table)), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("insert into %1 values (1)").arg(table)));
        }
        {
            auto ro = openSession(connection, cmRead, std::nullopt);
            QVERIFY(ro->isReadOnly());
            QCOMPARE(scalar(*ro, QStringLiteral("select count(*) from %1").arg(table)).toInt(), 1);
            QSqlQuery q = ro->newQuery(true, true);
            QVERIFY2(!q.exec(QStringLiteral("insert into %1 values (2)").arg(table)), "read-only session wrote");
        }
        // A third session recounts, so a write that reported failure but took effect would still
        // be found.
        auto rw = openSession(connection, cmReadWrite, std::nullopt);
        QCOMPARE(scalar(*rw, QStringLiteral("select count(*) from %1").arg(table)).toInt(), 1);
        QSqlQuery drop = rw->newQuery(true, true);
        QVERIFY(drop.exec(QStringLiteral("drop table %1").arg(table)));
    }

    void postgresql()
    {
        if (!havePg())
            VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("VETTREL_PG_HOST is not set: no PostgreSQL server for this run"));
        auto s = openSession(pgString(), cmShareExclusive, std::nullopt);
        QCOMPARE(s->engine(), Engine::PostgreSQL);
        // contains() is true for an empty string, so this check needs a password that is not
        // empty.
        QVERIFY(!s->connectionString().contains(env("VETTREL_PG_PASSWORD")));
        QVERIFY(s->streamsForwardOnly());
        QSqlQuery q = s->newQuery(true, true);
        QVERIFY(q.exec(QStringLiteral("select 12345678901234.56::numeric(16,2) as d, 'Привет'::text as t, date '2024-02-29' as w")));
        QVERIFY(q.next());
        // Sixteen digits are more than the fifteen a double is sure to keep; a conversion on the
        // way could change them.
        QCOMPARE(q.value(0).toString(), QStringLiteral("12345678901234.56"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Привет"));
        QCOMPARE(s->describeColumns(q, true)[0].type, ftBCD);
        QCOMPARE(s->describeColumns(q, true)[0].scale, 2);
        QCOMPARE(s->describeColumns(q, true)[2].type, ftDate);
        // With the first argument false, numeric values arrive as double, the inexact form.
        QSqlQuery low = s->newQuery(false, true);
        QVERIFY(low.exec(QStringLiteral("select 1.5::numeric")) && low.next());
        QCOMPARE(low.value(0).typeId(), QMetaType::Double);

        // TCP form of Data Source, and the login dialog's answer winning over the string.
        const QString tcp = QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=%2;User ID=nobody")
                                .arg(env("VETTREL_PG_PORT"), env("VETTREL_PG_DATABASE"));
        // The string names the user nobody; current_user shows that the credentials passed in
        // replaced it.
        auto viaTcp = openSession(tcp, cmUnknown, LoginCredentials{env("VETTREL_PG_USER"), env("VETTREL_PG_PASSWORD")});
        QCOMPARE(scalar(*viaTcp, QStringLiteral("select current_user")).toString(), env("VETTREL_PG_USER"));

        const QString wrong = QStringLiteral("Wr0ng-Pa55");
        const QString refusal = failureOf([&] {
            openSession(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=%2;User ID=%3;Password=%4")
                            .arg(env("VETTREL_PG_PORT"), env("VETTREL_PG_DATABASE"), env("VETTREL_PG_USER"), wrong),
                        cmUnknown, std::nullopt);
        });
        QVERIFY2(refusal.contains(u"password authentication failed"), qPrintable(refusal));
        QVERIFY(!refusal.contains(wrong));
        QVERIFY(failureOf([&] {
                    openSession(QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=no_such_db;User ID=%3;Password=%4")
                                    .arg(env("VETTREL_PG_HOST"), env("VETTREL_PG_PORT"), env("VETTREL_PG_USER"),
                                         env("VETTREL_PG_PASSWORD")),
                                cmUnknown, std::nullopt);
                }).contains(u"no_such_db"));
    }

    // A server that accepts and never answers: the provider's connect timeout ends the wait.
    void postgresqlGivesUpOnAMuteServer()
    {
        LocalSocket mute(SOCK_STREAM);
        // The kernel completes connections waiting in the listen queue without any accept(), so
        // the client gets connected and then waits for a reply that never comes. Port 0 would mean
        // that the socket could not be set up.
        QVERIFY(mute.port > 0 && ::listen(mute.fd, 4) == 0);
        QElapsedTimer t;
        t.start();
        const QString text = failureOf([&] {
            openSession(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=x;User ID=u").arg(mute.port),
                        cmUnknown, std::nullopt);
        });
        QVERIFY2(text.contains(u"timeout"), qPrintable(text));
        QVERIFY(t.elapsed() < 15000);
    }

    void odbc()
    {
        if (!haveOdbc() || !havePg())
            VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("the test-local ODBC drivers or PostgreSQL are not set up for this run"));
        // A DSN, with ADO's names for the login; psqlODBC then fetches through a cursor.
        auto dsn = openSession(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=True;Data Source=%1;User ID=%2;Password=%3")
                                   .arg(env("VETTREL_ODBC_PG_DSN"), env("VETTREL_PG_USER"), env("VETTREL_PG_PASSWORD")),
                               cmUnknown, std::nullopt);
        QCOMPARE(dsn->engine(), Engine::Odbc);
        QVERIFY(dsn->streamsForwardOnly());
        QVERIFY(dsn->connectionString().contains(env("VETTREL_PG_PASSWORD"))); // Persist Security Info=True
        QSqlQuery q = dsn->newQuery(true, true);
        QVERIFY(q.exec(QStringLiteral("select 10.25::numeric(6,2) as d, date '2024-02-29' as w")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("10.25"));
        QCOMPARE(dsn->describeColumns(q, true)[0].type, ftBCD);
        QCOMPARE(q.value(1).typeId(), QMetaType::QDate); // ODBC 3 dates
        // The dot separates schema and table, so each part gets its own quotes, here double ones
        // and not the brackets of the embedded engine.
        QCOMPARE(dsn->quoteTableName(QStringLiteral("public.x")), QStringLiteral("\"public\".\"x\""));

        QTemporaryDir dir;
        auto lite = openSession(QStringLiteral("Provider=MSDASQL;Driver=%1;Database=%2")
                                    .arg(env("VETTREL_ODBC_SQLITE_DRIVER"), dir.filePath(QStringLiteral("o.db"))),
                                cmUnknown, std::nullopt);
        QSqlQuery t = lite->newQuery(true, true);
        QVERIFY(t.exec(QStringLiteral("create table tab (a integer)")));
        QVERIFY(t.exec(QStringLiteral("select a from tab")));
        QCOMPARE(lite->describeColumns(t, true)[0].baseTable, QStringLiteral("tab"));

        QVERIFY(failureOf([] { openSession(QStringLiteral("Provider=MSDASQL;Driver={No Such Driver}"), cmUnknown, std::nullopt); })
                    .contains(u"No Such Driver"));
    }

    // A refused login reads as the server wrote it, whatever letters the password has.
    void refusedLoginReadsAsWritten_data()
    {
        QTest::addColumn<QString>("connection"); // ends with the password's key
        QTest::addColumn<QString>("password");
        const QString pg = QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=%2;User ID=%3;Password=")
                               .arg(env("VETTREL_PG_PORT"), env("VETTREL_PG_DATABASE"), env("VETTREL_PG_USER"));
        const QString odbc = QStringLiteral("Provider=MSDASQL;Driver={%1};Servername=127.0.0.1;Port=%2;Database=%3;UID=%4;PWD=")
                                 .arg(env("VETTREL_ODBC_PG_DRIVER"), env("VETTREL_PG_PORT"), env("VETTREL_PG_DATABASE"),
                                      env("VETTREL_PG_USER"));
        // The letters e and o occur in "connection to server", so replacing each occurrence of the
        // password with asterisks would spoil the message; the third is an ordinary wrong
        // password.
        for (const char *password : {"e", "o", "Wr0ng-Pa55"}) {
            QTest::addRow("postgresql, %s", password) << pg << QString::fromLatin1(password);
            QTest::addRow("odbc, %s", password) << odbc << QString::fromLatin1(password);
        }
    }
    void refusedLoginReadsAsWritten()
    {
        QFETCH(QString, connection);
        QFETCH(QString, password);
        // Decided for each row: PostgreSQL rows run without the ODBC drivers, ODBC rows need both.
        if (!havePg() || (connection.startsWith(u"Provider=MSDASQL") && !haveOdbc()))
            VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("PostgreSQL or the test-local ODBC drivers are not set up for this run"));
        const QString refusal = failureOf([&] { openSession(connection + password, cmUnknown, std::nullopt); });
        QVERIFY2(refusal.contains(u"password authentication failed for user")
                     && refusal.contains(u"connection to server") && !refusal.contains(u"****"),
                 qPrintable(refusal));
    }

    // What a driver writes is shown unless it repeats the password as a word of its own.
    void sqlFailureWithholdsTheSecret_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        // The secret e stands in connection, server and refused, but never as a word of its own.
        QTest::newRow("letters inside words") << "e" << "connection to server refused" << true;
        QTest::newRow("inside a longer word") << "abc" << "no table abcdef" << true;
        QTest::newRow("quoted") << "Wr0ng" << "bad password \"Wr0ng\"" << false;
        // The start and the end of the text count as word borders too.
        QTest::newRow("at both ends") << "s3cr3t" << "s3cr3t" << false;
        // The secret ends in =, which is no letter or digit, so the 1 after it does not make it
        // part of a longer word.
        QTest::newRow("ends in symbols") << "p;x=" << "near p;x=1" << false;
        // Every text contains the empty string, so an empty secret must be handled as none at all.
        QTest::newRow("no secret") << "" << "refused" << true;
    }
    void sqlFailureWithholdsTheSecret()
    {
        QFETCH(QString, secret);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        const EOleException e = sqlFailure(QSqlError(QString(), text, QSqlError::ConnectionError, QStringLiteral("28P01")),
                                           QStringLiteral("PostgreSQL"), secret);
        if (shown)
            QCOMPARE(e.message(), text);
        else
            QVERIFY2(!e.message().contains(secret) && e.message().contains(u"повторяет пароль"), qPrintable(e.message()));
        QCOMPARE(e.nativeCode(), QStringLiteral("28P01"));
    }

    // Under Persist Security Info=False no password stays, nested ones included.
    void passwordInsideExtendedPropertiesIsDropped()
    {
        if (!haveOdbc() || !havePg())
            VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("the test-local ODBC drivers or PostgreSQL are not set up for this run"));
        const QString inner = odbcPgString().mid(QStringLiteral("Provider=MSDASQL;").size());
        // The double quotes make the nested pairs one value; without them their semicolons would
        // split it.
        auto s = openSession(QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"%1\"").arg(inner),
                             cmUnknown, std::nullopt);
        // Servername must survive, which rules out that the whole nested value was thrown away.
        QVERIFY2(!s->connectionString().contains(QStringLiteral("PWD="), Qt::CaseInsensitive)
                     && s->connectionString().contains(QStringLiteral("Servername=")),
                 qPrintable(s->connectionString()));
    }

    void providerChoice_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("message");
        const QString notFound = QStringLiteral("Provider cannot be found. It may not be properly installed.");
        QTest::newRow("unknown provider") << "Provider=Jet.OLEDB;Data Source=x" << notFound;
        QTest::newRow("no provider") << "Data Source=x" << notFound;
        QTest::newRow("empty string") << "" << notFound;
        // The quote that opens the value is never closed, so the message is about the string and
        // not about a provider.
        QTest::newRow("unreadable string") << "Provider=SQLite;Data Source='x" << "не закрыта";
        QTest::newRow("sqlite without file") << "Provider=SQLite" << "Data Source";
    }
    void providerChoice()
    {
        QFETCH(QString, connection);
        QFETCH(QString, message);
        const QString text = failureOf([&] { openSession(connection, cmUnknown, std::nullopt); });
        QVERIFY2(text.contains(message), qPrintable(text));
    }

    void persistSecurityInfo_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("reported");
        const QString base = QStringLiteral("Provider=SQLite;Data Source=:memory:");
        // The pair goes together with the semicolon before it, so base comes back exactly.
        QTest::newRow("absent: dropped") << base + ";Password=s3cr3t" << base;
        // PWD counts as a password as well. The pair and its semicolon go, while the odd blanks
        // around the other key stay.
        QTest::newRow("False: dropped, rest as written") << "Persist Security Info = False ;PWD=s3cr3t; " + base
                                                         << "Persist Security Info = False ; " + base;
        QTest::newRow("True: kept") << base + ";Persist Security Info=True;Password=s3cr3t"
                                    << base + ";Persist Security Info=True;Password=s3cr3t";
    }
    void persistSecurityInfo()
    {
        QFETCH(QString, connection);
        QFETCH(QString, reported);
        QCOMPARE(openSession(connection, cmUnknown, std::nullopt)->connectionString(), reported);
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("doubleQuoted");
        QTest::addColumn<QString>("bracketed");
        QTest::newRow("plain") << "Fin_REESTR" << "\"Fin_REESTR\"" << "[Fin_REESTR]";
        QTest::newRow("schema-qualified") << "dbo.Nalog" << "\"dbo\".\"Nalog\"" << "[dbo].[Nalog]";
        // A dot inside brackets belongs to the name, so this has two parts and not three.
        QTest::newRow("bracketed part with a dot") << "[my.schema].t" << "\"my.schema\".\"t\"" << "[my.schema].[t]";
        // The doubled quote is first read as one, giving a"b; only the double-quoted form doubles
        // it again.
        QTest::newRow("quoted part with doubled quote") << "\"a\"\"b\".c" << "\"a\"\"b\".\"c\"" << "[a\"b].[c]";
        // Each style doubles just its own closing character: the double quote in one, ] in the
        // other.
        QTest::newRow("quotes inside are doubled") << "x]\"y" << "\"x]\"\"y\"" << "[x]]\"y]";
        // The empty part between the dots stays empty and gets no quotes.
        QTest::newRow("catalog..table") << "ALARM..[ALARM_contract]" << "\"ALARM\"..\"ALARM_contract\""
                                        << "[ALARM]..[ALARM_contract]";
        QTest::newRow("Russian name with a space") << "Имя таблицы" << "\"Имя таблицы\"" << "[Имя таблицы]";
    }
    void quoting()
    {
        QFETCH(QString, name);
        QFETCH(QString, doubleQuoted);
        QFETCH(QString, bracketed);
        QCOMPARE(quoteQualifiedName(name, QuoteStyle::Double), doubleQuoted);
        QCOMPARE(quoteQualifiedName(name, QuoteStyle::Brackets), bracketed);
    }

    void closeRemovesTheConnection()
    {
        auto a = openSession(kDefault, cmUnknown, std::nullopt);
        auto b = openSession(kDefault, cmUnknown, std::nullopt);
        const QString nameA = a->database().connectionName();
        QVERIFY(nameA != b->database().connectionName());
        QVERIFY(QSqlDatabase::connectionNames().contains(nameA));
        a->close();
        a->close();
        QVERIFY(!QSqlDatabase::connectionNames().contains(nameA));
        QVERIFY_THROWS_EXCEPTION(EOleException, a->newQuery(true, true));
        // Quoting by the session follows its engine: the embedded one speaks SQL Server.
        QCOMPARE(b->quoteTableName(QStringLiteral("dbo.Nalog")), QStringLiteral("[dbo].[Nalog]"));
        // The session b still works after a was closed, and the brackets it puts round the name
        // pass through nativeSql on the way to SQLite.
        QCOMPARE(scalar(*b, QStringLiteral("select count(*) from ") + b->quoteTableName(QStringLiteral("Nalog"))).toInt(), 8);
    }
};

// Needs no display, as it creates a QCoreApplication. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProviders)
#include "test_providers.moc"
