/*
 * Measures how long a client-side open and a filter take and how much memory an open adds, each
 * set against a plainer way of doing the same work. For every data set a function prepares its
 * connections, wraps each side in a Run, has the sides timed in alternating rounds and adds the
 * ratios to the table. Memory is measured apart from time: the program starts itself again as a
 * child, which ends up in one of the two child functions at the bottom and prints two numbers.
 * Sides are known only by their position in the list of runs, and their row counts are checked
 * where a wrong result would make a time meaningless.
 */
#include "bench/open_figures.h"
#include "bench/harness.h"
#include "bench/odbc_side.h"
#include "bench/postgres_side.h"
#include "bench/sides.h"
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQueryModel>
#include <cstdio>
#include <stdexcept>

namespace vettrel {

namespace bench {
namespace {

// On a driver that cannot report the size of a result, the model loads rows in batches, so a
// single setQuery would leave most of a large table unread. The error is checked first, since a
// failed query would otherwise pass as a very fast, empty one.
void fetchToEnd(QSqlQueryModel &model, const QSqlDatabase &db, const QString &table)
{
    model.setQuery(QStringLiteral("SELECT * FROM ") + table, db);
    if (model.lastError().isValid())
        throw std::runtime_error("QSqlQueryModel: " + model.lastError().text().toStdString());
    while (model.canFetchMore())
        model.fetchMore();
}

// The name and row count are copied into the Run, but `components` is held by reference and has to
// outlive it. A fresh table component is requested for each run, and only Open() is timed; the row
// check comes after the clock has stopped.
Run clientOpen(const Components &components, const QString &table, qint64 rows)
{
    return [&components, table, rows] {
        auto t = components.table(table, clUseClient);
        const double s = seconds([&] { t->Open(); });
        if (t->RecordCount() != rows)
            throw std::runtime_error("client open read the wrong number of rows");
        return s;
    };
}

// A reference side: the seconds `read` takes, its checksum kept.
template <class Read>
Run checksumRun(Read read)
{
    // `read` is copied, yet the lambdas given to it capture by reference, so the connection they
    // use has to live until the last round. Passing the sum to keep() happens outside the timed
    // part.
    return [read] {
        std::uint64_t sum = 0;
        const double s = seconds([&] { sum = read(); });
        keep(sum);
        return s;
    };
}

// Both in bytes, over the level the child had just before it opened the table.
struct Memory {
    double added = 0, peak = 0;
};

// Medians over fresh processes, so allocator reuse plays no part.
Memory memoryOf(const QStringList &childArguments, int runs)
{
    std::vector<double> added, peak;
    for (int i = 0; i < runs; ++i) {
        // The flag comes first because the child looks for it as its first argument; the step's
        // name and two operands follow.
        QStringList args{QStringLiteral("--child")};
        args << childArguments;
        const std::vector<double> v = childFigures(args);
        // A child that printed no number makes at() throw, so the figure is not reported as zero.
        // With one number only, that number serves as the peak too.
        added.push_back(v.at(0));
        peak.push_back(v.size() > 1 ? v[1] : v[0]);
    }
    // The two medians are taken separately and may come from different children. Added sizes of
    // 100, 104 and 180 MiB give 104, so one odd run does not move the result.
    return {median(added), median(peak)};
}

// The caller's goal applies to the added memory alone; the peak row passes 0 in that place. With
// 120 MiB added for 100 MiB of values, the first ratio is 1.2.
void memoryFigures(const QString &engine, const Memory &m, double valueBytes, double goal, Table &out)
{
    out.add({engine + QStringLiteral(": client memory"), QStringLiteral("resident memory added by the open / the values' own bytes"),
             m.added / valueBytes, goal, mebibytes2(m.added, valueBytes)});
    out.add({engine + QStringLiteral(": client peak memory"),
             QStringLiteral("peak resident memory during the open / the values' own bytes"), m.peak / valueBytes, 0,
             mebibytes2(m.peak, valueBytes)});
}

// The values are counted in the SQLite data file for the PostgreSQL and ODBC figures too, which
// gives one data set the same divisor on every engine.
double valueBytesOf(const QString &path, const QString &table) { return double(RawSqlite(path).valueBytes(table)); }

// A Qt connection of its own on the throwaway PostgreSQL.
class QtPostgres {
public:
    // The connection is registered with Qt under one fixed name, so two of these objects must not
    // be alive at once.
    QtPostgres() : name_(QStringLiteral("bench-qpsql"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(qEnvironmentVariableIntValue("VETTREL_PG_PORT"));
        db.setDatabaseName(qEnvironmentVariable("VETTREL_PG_DATABASE"));
        db.setUserName(qEnvironmentVariable("VETTREL_PG_USER"));
        db.setPassword(qEnvironmentVariable("VETTREL_PG_PASSWORD"));
        if (!db.open())
            throw std::runtime_error("QPSQL cannot connect: " + db.lastError().text().toStdString());
    }
    ~QtPostgres()
    {
        // The handle returned here is a temporary that is gone by the end of the statement. Qt
        // expects no QSqlDatabase copy to be left when a connection is removed, which is also why
        // the class stores the name and not the handle.
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase database() const { return QSqlDatabase::database(name_); }

private:
    QString name_;
};

// Copies the kind's table of `rows` rows into PostgreSQL once per run.
void ensurePostgresTable(const RawPostgres &pg, const QString &path, const DataKind &kind, qint64 rows)
{
    // Only the row count is compared, not the contents. When the PostgreSQL and ODBC steps ask for
    // the same number of rows, the later one finds the table in place and skips the copy.
    const QString table = kind.table(rows);
    if (pg.count(table) == rows)
        return;
    pg.copyFromSqlite(path, table, QStringLiteral("CREATE TABLE %1 (%2)").arg(table, kind.postgresColumns));
}

} // namespace

void sqliteOpenFigures(const Options &o, const DataKind &kind, Table &out)
{
    const QString table = kind.table(o.rows), path = kind.file(o.dir, o.rows);
    const QString on = QStringLiteral(" (%1, %2 rows)").arg(kind.label).arg(o.rows);
    RawSqlite fair(path), locking(path, true);
    QtSqlite qt(path);
    Components components(sqliteConnectionString(path));
    const Run engine = checksumRun([&] { return fair.readAll(table); });
    const Run lockingEngine = checksumRun([&] { return locking.readAll(table); });
    // The model is built before the clock starts and destroyed after it stops, so only the query
    // and the fetching count. It is also gone before `qt`, whose connection it uses.
    const Run model = [&] {
        QSqlQueryModel m;
        return seconds([&] { fetchToEnd(m, qt.database(), table); });
    };
    // The positions are what ratio() and median() refer to below: 0 client open, 1 engine without
    // mutex, 2 Qt model, 3 engine with mutex. The ratio need not equal the quotient of the two
    // medians: rounds of 2.0/1.0, 3.0/2.0 and 1.2/1.0 seconds have a median ratio of 1.5, while
    // the medians 2.0 and 1.0 would give 2.
    const Rounds m = interleaved({clientOpen(components, table, o.rows), engine, model, lockingEngine}, 1, o.runs);
    out.add({QStringLiteral("SQLite: client open") + on,
             QStringLiteral("clUseClient open / raw sqlite3_step loop opened as Qt opens it (SQLITE_OPEN_NOMUTEX)"),
             m.ratio(0, 1), 1.15, seconds2(m.median(0), m.median(1))});
    out.add({QStringLiteral("client open") + on, QStringLiteral("clUseClient open / raw sqlite3_step loop, default open (with its mutex)"),
             m.ratio(0, 3), 1.5, seconds2(m.median(0), m.median(3))});

    const Memory client = memoryOf({QStringLiteral("open"), sqliteConnectionString(path), table}, 3);
    // The file includes SQLite's page and record overhead, so this divisor differs from the
    // values' own bytes used further down; the same child measurement serves both.
    const double tableFileBytes = double(QFileInfo(path).size());
    out.add({QStringLiteral("client memory") + on, QStringLiteral("resident memory added by that open / database file"),
             client.added / tableFileBytes, 1.5, mebibytes2(client.added, tableFileBytes)});
    out.add({QStringLiteral("client peak memory") + on, QStringLiteral("peak resident memory during that open / database file"),
             client.peak / tableFileBytes, 0, mebibytes2(client.peak, tableFileBytes)});
    memoryFigures(QStringLiteral("SQLite") + on, client, valueBytesOf(path, table), 1.3, out);

    out.add({QStringLiteral("versus Qt: time") + on, QStringLiteral("client open / QSqlQueryModel fetched to the end"),
             m.ratio(0, 2), 0.7, seconds2(m.median(0), m.median(2))});
    // This child takes the file path, not a connection string, because it opens the file through
    // Qt.
    const Memory qtMemory = memoryOf({QStringLiteral("qt"), path, table}, 3);
    out.add({QStringLiteral("versus Qt: memory") + on, QStringLiteral("memory added by client open / by QSqlQueryModel"),
             client.added / qtMemory.added, 0.35, mebibytes2(client.added, qtMemory.added)});
}

void postgresOpenFigures(const Options &o, const DataKind &kind, Table &out)
{
    const QString table = kind.table(o.pgRows), path = kind.file(o.dir, o.pgRows);
    const QString on = QStringLiteral(" (%1, %2 rows)").arg(kind.label).arg(o.pgRows);
    RawPostgres pg;
    // The copy has to be finished before any side is built, as all three read this table and
    // loading it must not fall into a timed round.
    ensurePostgresTable(pg, path, kind, o.pgRows);
    QtPostgres qt;
    Components components(postgresConnectionString());
    const Run raw = checksumRun([&] { return pg.readAll(table); });
    const Run model = [&] {
        QSqlQueryModel m;
        return seconds([&] { fetchToEnd(m, qt.database(), table); });
    };
    const Rounds m = interleaved({clientOpen(components, table, o.pgRows), raw, model}, 1, o.runs);
    out.add({QStringLiteral("PostgreSQL: client open") + on, QStringLiteral("clUseClient open / libpq PQexec reading and parsing every value"),
             m.ratio(0, 1), 1.2, seconds2(m.median(0), m.median(1))});
    out.add({QStringLiteral("PostgreSQL: versus Qt") + on, QStringLiteral("clUseClient open / QSqlQueryModel on QPSQL fetched to the end"),
             m.ratio(0, 2), 0.8, seconds2(m.median(0), m.median(2))});
    const Memory client = memoryOf({QStringLiteral("open"), postgresConnectionString(), table}, 3);
    memoryFigures(QStringLiteral("PostgreSQL") + on, client, valueBytesOf(path, table), 1.3, out);
}

void odbcOpenFigures(const Options &o, const DataKind &kind, Table &out)
{
    const QString table = kind.table(o.odbcRows), path = kind.file(o.dir, o.odbcRows);
    const QString on = QStringLiteral(" (%1, %2 rows)").arg(kind.label).arg(o.odbcRows);
    struct Driver {
        // `components` is the string for the library's own connection and `raw` the one for
        // SQLDriverConnect; both lead to the same driver. `skip` says why the driver cannot be
        // measured and is empty when it can.
        QString name, components, raw, skip;
    };
    std::vector<Driver> drivers;
    const QString sqliteDriver = odbcSqliteDriver(), dsn = odbcPostgresDsn();
    drivers.push_back({QStringLiteral("ODBC sqliteodbc"), QStringLiteral("Provider=MSDASQL;Driver=%1;Database=%2").arg(sqliteDriver, path),
                       QStringLiteral("DRIVER={%1};Database=%2").arg(sqliteDriver, path),
                       sqliteDriver.isEmpty() ? QStringLiteral("no sqliteodbc registered (run scripts/bench.sh)") : QString()});
    const QString user = qEnvironmentVariable("VETTREL_PG_USER"), password = qEnvironmentVariable("VETTREL_PG_PASSWORD");
    drivers.push_back({QStringLiteral("ODBC psqlODBC"),
                       QStringLiteral("Provider=MSDASQL;DSN=%1;User ID=%2;Password=%3").arg(dsn, user, password),
                       QStringLiteral("DSN=%1;UID=%2;PWD=%3").arg(dsn, user, password),
                       dsn.isEmpty() || !postgresAvailable() ? QStringLiteral("no psqlODBC DSN (run scripts/bench.sh)") : QString()});
    for (const Driver &d : drivers) {
        const QString name = d.name + on;
        if (!d.skip.isEmpty()) {
            out.add({name + QStringLiteral(": client open"), QString(), -1, 1.3, QStringLiteral("not measured: ") + d.skip});
            continue;
        }
        // Each driver has its own try, so a failure in the first still leaves the second to be
        // measured.
        try {
            // Only the PostgreSQL driver needs the data copied; sqliteodbc reads the generated
            // file directly. The temporary connection closes at the end of this statement.
            if (d.name.contains(u"psql"))
                ensurePostgresTable(RawPostgres(), path, kind, o.odbcRows);
            RawOdbc raw(d.raw);
            Components components(d.components);
            const Run fetch = checksumRun([&] { return raw.readAll(table); });
            // Half the usual rounds, but at least three: runs of 5 give 5 / 2 = 2 and so 3, runs
            // of 10 give 5.
            const Rounds m = interleaved({clientOpen(components, table, o.odbcRows), fetch}, 1, std::max(3, o.runs / 2));
            out.add({name + QStringLiteral(": client open"), QStringLiteral("clUseClient open / a raw SQLFetch loop, columns bound"),
                     m.ratio(0, 1), 1.3, seconds2(m.median(0), m.median(1))});
            const Memory client = memoryOf({QStringLiteral("open"), d.components, table}, 3);
            memoryFigures(name, client, valueBytesOf(path, table), 1.3, out);
        } catch (const std::exception &e) {
            out.add({name + QStringLiteral(": client open"), QString(), -1, 1.3,
                     QStringLiteral("not measured: ") + QString::fromUtf8(e.what())});
        }
    }
}

void filterFigures(const Options &o, const DataKind &kind, Table &out)
{
    const QString table = kind.table(o.rows), path = kind.file(o.dir, o.rows);
    RawSqlite raw(path);
    Components components(sqliteConnectionString(path));
    auto t = components.table(table, clUseClient);
    t->Open();
    // The table is opened and the filter text set once, before any timing, so a run pays only for
    // switching Filtered on.
    t->setFilter(kind.filterText(o.rows));
    const QByteArray where = kind.filterWhere(o.rows).toUtf8();
    const std::int64_t threshold = kind.thresholdFor(o.rows);
    // SQLite's count is the yardstick: both the filter and the plain loop must arrive at the same
    // number, or the figure is abandoned.
    const std::int64_t expected = raw.count(table, where.constData());
    const std::vector<RawSqlite::NumberAndText> columns = raw.twoColumns(table, kind.numberColumn, kind.textColumn);
    const Run apply = [&] {
        const double s = seconds([&] { t->setFiltered(true); });
        if (t->RecordCount() != expected)
            throw std::runtime_error("the filter and SQLite disagree on the rows");
        // Switched off again outside the timed part; otherwise the next round would find the
        // filter already on.
        t->setFiltered(false);
        return s;
    };
    const Run count = [&] { return seconds([&] { raw.count(table, where.constData()); }); };
    const Run loop = [&] {
        std::int64_t n = 0;
        const double s = seconds([&] {
            // The comparison is strict, so with a threshold of 500 a row holding 500 is out and
            // one holding 501 goes on to the prefix test. A text is looked at only when the number
            // has passed, and each match adds 1.
            for (const RawSqlite::NumberAndText &row : columns)
                n += !row.null && row.number > threshold && row.text.startsWith(kind.textPrefix);
        });
        if (n != expected)
            throw std::runtime_error("the plain loop and SQLite disagree on the rows");
        return s;
    };
    const Rounds m = interleaved({apply, count, loop}, 1, o.runs);
    const QString on = QStringLiteral(" (%1, %2 of %3 rows)").arg(kind.label).arg(expected).arg(o.rows);
    out.add({QStringLiteral("filter") + on, QStringLiteral("Filtered on (%1) / SQLite COUNT(*) WHERE").arg(kind.filterText(o.rows)),
             m.ratio(0, 1), 1.0, seconds2(m.median(0), m.median(1))});
    out.add({QStringLiteral("filter versus a plain loop") + on,
             QStringLiteral("Filtered / a plain loop over the same two columns in memory"), m.ratio(0, 2), 3.0,
             seconds2(m.median(0), m.median(2))});
}

int openMemoryChild(const QString &connectionString, const QString &table)
{
    Components components(connectionString);
    auto t = components.table(table, clUseClient);
    // Read after the connection and the table component exist, so their cost stays out of the
    // result. The peak is reset just before Open() for the same reason.
    const std::size_t before = residentBytes();
    resetPeakResident();
    t->Open();
    const std::size_t after = residentBytes(), peak = peakResidentBytes();
    // Added bytes first, peak second, the order in which the parent reads them. Levels of 50
    // before, 170 after and 210 at the peak print 120 and 160. The sizes are unsigned, so a peak
    // below the starting level is given as 0 and does not wrap to a huge number.
    std::printf("%zu %zu\n", after - before, peak > before ? peak - before : 0);
    return 0;
}

int qtMemoryChild(const QString &path, const QString &table)
{
    QtSqlite qt(path);
    const std::size_t before = residentBytes();
    resetPeakResident();
    // Created after the first reading, so the model's own memory is part of the figure, and still
    // alive at the second reading, when the rows it holds have to be counted.
    QSqlQueryModel model;
    fetchToEnd(model, qt.database(), table);
    const std::size_t after = residentBytes(), peak = peakResidentBytes();
    std::printf("%zu %zu\n", after - before, peak > before ? peak - before : 0);
    return 0;
}

} // namespace bench

} // namespace vettrel
