/*
 * Measures opening a whole table on a client cursor against raw driver loops and QSqlQueryModel,
 * in time and in resident memory, and applying a filter against SQLite and a plain loop. The
 * figure functions start child processes for the fresh-process times and the memory, and those
 * children end up in the ...Child functions at the bottom, which print two numbers on one line for
 * the parent to read. The comparisons with Qt and the filter are run in this process instead, with
 * the sides interleaved. In each list of sides the component comes first, and the ratios are taken
 * by position, so the order of a list and the indexes used after it must change together.
 */
#include "bench/open_figures.h"
#include "bench/harness.h"
#include "bench/kept_columns.h"
#include "bench/odbc_side.h"
#include "bench/postgres_side.h"
#include "bench/sides.h"
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQueryModel>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace vettrel {

namespace bench {
namespace {

// The model fetches in batches as a view asks for them, so without the loop the time would cover
// only the first batch on a driver that cannot tell the size of a result.
void fetchToEnd(QSqlQueryModel &model, const QSqlDatabase &db, const QString &table)
{
    model.setQuery(QStringLiteral("SELECT * FROM ") + table, db);
    if (model.lastError().isValid())
        throw std::runtime_error("QSqlQueryModel: " + model.lastError().text().toStdString());
    while (model.canFetchMore())
        model.fetchMore();
}

// The returned Run holds a reference to components, which must outlive it; the table name and row
// count are copied. Each run opens a new dataset, and both the row check and the dataset's
// destruction fall outside the timed part.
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

// Bytes above the resident size the child had just before its open: added is what is still held
// after it, peak the highest point during it.
struct Memory {
    double added = 0, peak = 0;
};

// Medians over fresh processes, so allocator reuse plays no part.
Memory memoryOf(const QStringList &childArguments, int runs)
{
    std::vector<double> added, peak;
    for (int i = 0; i < runs; ++i) {
        QStringList args{QStringLiteral("--child")};
        args << childArguments;
        const std::vector<double> v = childFigures(args);
        added.push_back(v.at(0));
        // A child that prints a single number has it used as its peak too; one that prints none
        // makes at(0) throw.
        peak.push_back(v.size() > 1 ? v[1] : v[0]);
    }
    return {median(added), median(peak)};
}

// Both rows divide by valueBytes, which must be above zero. With 100 MiB of values, 90 MiB added
// gives 0.90 and a peak of 115 MiB gives 1.15.
void memoryFigures(const QString &engine, const Memory &m, double valueBytes, Table &out)
{
    out.add({engine + QStringLiteral(": client memory"), QStringLiteral("resident memory added by the open / the values' own bytes"),
             m.added / valueBytes, 0, mebibytes2(m.added, valueBytes)});
    out.add({engine + QStringLiteral(": client peak memory"),
             QStringLiteral("peak resident memory during the open / the values' own bytes"), m.peak / valueBytes, 1.2,
             mebibytes2(m.peak, valueBytes)});
}

// Sides each timed in processes of their own, round by round: the first
// open of a fresh process, as a person gets it, and the warm ones after it.
struct Fresh {
    // times[side][round] in both: the same index in two sides is the same round.
    Rounds first, warm;
};

// Starts one process per side and round, so the cost grows with both. Each process gives one first
// time and one warm time.
Fresh freshRounds(const std::vector<QStringList> &sides, int rounds)
{
    Fresh f;
    f.first.times.resize(sides.size());
    f.warm.times.resize(sides.size());
    for (int i = 0; i < rounds; ++i)
        for (std::size_t k = 0; k < sides.size(); ++k) {
            // Each round starts one side later, so that no side always runs first or always
            // follows the same moment of machine load. Three sides run as 0 1 2, then 1 2 0, then
            // 2 0 1. The times are filed under the side, not under its place in the round.
            const std::size_t side = (std::size_t(i) + k) % sides.size();
            const std::vector<double> v = childFigures(QStringList{QStringLiteral("--child"), QStringLiteral("time")} + sides[side]);
            f.first.times[side].push_back(v.at(0));
            f.warm.times[side].push_back(v.at(1));
        }
    return f;
}

// The component (side 0) against one reference side, warm and first.
void openFigures(const QString &name, const QString &reference, const Fresh &m, std::size_t side, Table &out)
{
    // Adds two rows from the same measurement, the warm one under the plain name and the first
    // open with ", first" after it. noteFor matches on how a name begins, so the suffix keeps both
    // rows under one note.
    out.add({name, QStringLiteral("clUseClient open / ") + reference + QStringLiteral(" (fresh processes, warm runs)"),
             m.warm.ratio(0, side), 1.1, seconds2(m.warm.median(0), m.warm.median(side))});
    out.add({name + QStringLiteral(", first"), QStringLiteral("the same, the first open of each process"),
             m.first.ratio(0, side), 1.1, seconds2(m.first.median(0), m.first.median(side))});
}

// The values are measured in the SQLite data file for PostgreSQL and ODBC as well, so all engines
// are held against the same yardstick.
double valueBytesOf(const QString &path, const QString &table) { return double(RawSqlite(path).valueBytes(table)); }

// A Qt connection of its own on the throwaway PostgreSQL.
class QtPostgres {
public:
    // The connection name is fixed, and Qt replaces a connection when another is added under the
    // same name, so only one of these may be alive at a time.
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
        // The handle from database() is a temporary that is gone by the end of this statement.
        // removeDatabase expects no handle or query still using the connection, so any model on it
        // must be destroyed before this object.
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // Looks the connection up by name rather than keeping a QSqlDatabase member, which would still
    // be alive when the destructor removes the connection.
    QSqlDatabase database() const { return QSqlDatabase::database(name_); }

private:
    QString name_;
};

// Copies the kind's table of `rows` rows into PostgreSQL once per run.
void ensurePostgresTable(const RawPostgres &pg, const QString &path, const DataKind &kind, qint64 rows)
{
    // The row count alone decides whether the table is taken as already copied; the values are not
    // compared. This lets the PostgreSQL and ODBC figures share one copy when they use the same
    // number of rows.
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
    // The position in this list is the side number: the component is 0 and the sqlite3 loop is 1,
    // the index handed to openFigures below.
    const Fresh m = freshRounds({{QStringLiteral("component"), sqliteConnectionString(path), table},
                                 {QStringLiteral("sqlite"), path, table}},
                                o.rounds);
    openFigures(QStringLiteral("SQLite: client open") + on,
                QStringLiteral("a sqlite3_step loop keeping typed columns, dates and money parsed"), m, 1, out);

    // Kept in a variable because it serves twice, against the values' own bytes here and against
    // QSqlQueryModel's memory at the end.
    const Memory client = memoryOf({QStringLiteral("open"), sqliteConnectionString(path), table}, 3);
    memoryFigures(QStringLiteral("SQLite") + on, client, valueBytesOf(path, table), out);

    QtSqlite qt(path);
    Components components(sqliteConnectionString(path));
    // The model is made before the clock starts and destroyed after it stops, just as clientOpen
    // treats its dataset, so neither side pays for freeing its rows.
    const Run model = [&] {
        QSqlQueryModel m;
        return seconds([&] { fetchToEnd(m, qt.database(), table); });
    };
    // Half of the requested runs but never fewer than three: 10 give 5, and 4 give 3.
    const Rounds vsQt = interleaved({clientOpen(components, table, o.rows), model}, 1, std::max(3, o.runs / 2));
    out.add({QStringLiteral("versus Qt: time") + on, QStringLiteral("client open / QSqlQueryModel fetched to the end"),
             vsQt.ratio(0, 1), 0.7, seconds2(vsQt.median(0), vsQt.median(1))});
    const Memory qtMemory = memoryOf({QStringLiteral("qt"), path, table}, 3);
    out.add({QStringLiteral("versus Qt: memory") + on, QStringLiteral("memory added by client open / by QSqlQueryModel"),
             client.added / qtMemory.added, 0.35, mebibytes2(client.added, qtMemory.added)});
}

void postgresOpenFigures(const Options &o, const DataKind &kind, Table &out)
{
    const QString table = kind.table(o.pgRows), path = kind.file(o.dir, o.pgRows);
    const QString on = QStringLiteral(" (%1, %2 rows)").arg(kind.label).arg(o.pgRows);
    {
        // The block closes this connection before anything is timed. The table has to be there
        // first, since the child processes only read it.
        RawPostgres pg;
        ensurePostgresTable(pg, path, kind, o.pgRows);
    }
    // The child step for "time" is accepted only with exactly six arguments, so the PostgreSQL
    // sides need something in the source's place. timeChild does not use it for them, as
    // RawPostgres takes no connection string.
    const QString none = QStringLiteral("-");
    const Fresh m = freshRounds({{QStringLiteral("component"), postgresConnectionString(), table},
                                 {QStringLiteral("pg-text"), none, table},
                                 {QStringLiteral("pg-binary"), none, table}},
                                o.rounds);
    // Both references are compared with the same component times: side 1 reads text results and
    // side 2 binary ones.
    openFigures(QStringLiteral("PostgreSQL: client open") + on,
                QStringLiteral("libpq single-row mode, text results, values kept as the store keeps them"), m, 1, out);
    openFigures(QStringLiteral("PostgreSQL: client open, binary reference") + on,
                QStringLiteral("libpq single-row mode, binary results, values kept as the store keeps them"), m, 2, out);
    QtPostgres qt;
    Components components(postgresConnectionString());
    const Run model = [&] {
        QSqlQueryModel m;
        return seconds([&] { fetchToEnd(m, qt.database(), table); });
    };
    const Rounds vsQt = interleaved({clientOpen(components, table, o.pgRows), model}, 1, std::max(3, o.runs / 2));
    out.add({QStringLiteral("PostgreSQL: versus Qt") + on, QStringLiteral("clUseClient open / QSqlQueryModel on QPSQL fetched to the end"),
             vsQt.ratio(0, 1), 0.8, seconds2(vsQt.median(0), vsQt.median(1))});
    const Memory client = memoryOf({QStringLiteral("open"), postgresConnectionString(), table}, 3);
    memoryFigures(QStringLiteral("PostgreSQL") + on, client, valueBytesOf(path, table), out);
}

void odbcOpenFigures(const Options &o, const DataKind &kind, Table &out)
{
    const QString table = kind.table(o.odbcRows), path = kind.file(o.dir, o.odbcRows);
    const QString on = QStringLiteral(" (%1, %2 rows)").arg(kind.label).arg(o.odbcRows);
    // components is the connection string for the component, raw the one for RawOdbc. A non-empty
    // skip is the reason the driver cannot be measured.
    struct Driver {
        QString name, components, raw, skip;
    };
    std::vector<Driver> drivers;
    const QString sqliteDriver = odbcSqliteDriver(), dsn = odbcPostgresDsn();
    // The reference connects with the options the component adds for its driver.
    drivers.push_back({QStringLiteral("ODBC sqliteodbc"), QStringLiteral("Provider=MSDASQL;Driver=%1;Database=%2").arg(sqliteDriver, path),
                       QStringLiteral("DRIVER={%1};Database=%2;StepAPI=1").arg(sqliteDriver, path),
                       sqliteDriver.isEmpty() ? QStringLiteral("no sqliteodbc registered (run scripts/bench.sh)") : QString()});
    const QString user = qEnvironmentVariable("VETTREL_PG_USER"), password = qEnvironmentVariable("VETTREL_PG_PASSWORD");
    // RawOdbc reads the Fetch=1024 of the raw string again to size its rowsets, so the number
    // matters on this side of the connection too.
    drivers.push_back({QStringLiteral("ODBC psqlODBC"),
                       QStringLiteral("Provider=MSDASQL;DSN=%1;User ID=%2;Password=%3").arg(dsn, user, password),
                       QStringLiteral("DSN=%1;UID=%2;PWD=%3;UseDeclareFetch=1;Fetch=1024").arg(dsn, user, password),
                       dsn.isEmpty() || !postgresAvailable() ? QStringLiteral("no psqlODBC DSN (run scripts/bench.sh)") : QString()});
    for (const Driver &d : drivers) {
        const QString name = d.name + on;
        // A skipped driver still gets a row, with -1 as its ratio, so the table shows that it was
        // left out and why.
        if (!d.skip.isEmpty()) {
            out.add({name + QStringLiteral(": client open"), QString(), -1, 1.1, QStringLiteral("not measured: ") + d.skip});
            continue;
        }
        // Caught per driver, so a failure in the first does not keep the second from being
        // measured. Rows added before the failure stay in the table.
        try {
            // Only psqlODBC reads from the server and needs the copy; sqliteodbc opens the data
            // file itself.
            if (d.name.contains(u"psql"))
                ensurePostgresTable(RawPostgres(), path, kind, o.odbcRows);
            const Fresh m = freshRounds({{QStringLiteral("component"), d.components, table}, {QStringLiteral("odbc"), d.raw, table}},
                                        o.rounds);
            openFigures(name + QStringLiteral(": client open"),
                        QStringLiteral("SQLFetch into row arrays with the component's driver options, values kept"), m, 1, out);
            const Memory client = memoryOf({QStringLiteral("open"), d.components, table}, 3);
            memoryFigures(name, client, valueBytesOf(path, table), out);
        } catch (const std::exception &e) {
            out.add({name + QStringLiteral(": client open"), QString(), -1, 1.1,
                     QStringLiteral("not measured: ") + QString::fromUtf8(e.what())});
        }
    }
}

// The dataset is opened and its filter text set once, before any timing, so the figure covers only
// switching the filter on. SQLite's own count is the answer that the component and the plain loop
// both have to reach.
void filterFigures(const Options &o, const DataKind &kind, Table &out)
{
    const QString table = kind.table(o.rows), path = kind.file(o.dir, o.rows);
    RawSqlite raw(path);
    Components components(sqliteConnectionString(path));
    auto t = components.table(table, clUseClient);
    t->Open();
    t->setFilter(kind.filterText(o.rows));
    const QByteArray where = kind.filterWhere(o.rows).toUtf8();
    const std::int64_t threshold = kind.thresholdFor(o.rows);
    const std::int64_t expected = raw.count(table, where.constData());
    // Copied into memory up front, so the plain loop pays for neither SQLite nor its decoding.
    const std::vector<RawSqlite::NumberAndText> columns = raw.twoColumns(table, kind.numberColumn, kind.textColumn);
    const Run apply = [&] {
        const double s = seconds([&] { t->setFiltered(true); });
        // With the filter on, RecordCount is the number of rows that pass it. Checked after the
        // clock has stopped.
        if (t->RecordCount() != expected)
            throw std::runtime_error("the filter and SQLite disagree on the rows");
        // Switched off again outside the timed part, so the next run starts from all rows and not
        // from an already filtered set.
        t->setFiltered(false);
        return s;
    };
    const Run count = [&] { return seconds([&] { raw.count(table, where.constData()); }); };
    const Run loop = [&] {
        std::int64_t n = 0;
        const double s = seconds([&] {
            // The null test comes first, so a null row is never compared by its number or text.
            // The threshold and prefix come from the same kind as the filter text, and the check
            // against expected shows whether they still say the same thing.
            for (const RawSqlite::NumberAndText &row : columns)
                n += !row.null && row.number > threshold && row.text.startsWith(kind.textPrefix);
        });
        if (n != expected)
            throw std::runtime_error("the plain loop and SQLite disagree on the rows");
        return s;
    };
    // Side 0 is the component, 1 SQLite's count and 2 the plain loop; the two rows below divide
    // side 0 by each of the others.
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
    // Taken after the component and the dataset are built, so what they need before the open is
    // not counted. The peak is reset next, or it would still hold a higher point reached during
    // start-up.
    const std::size_t before = residentBytes();
    resetPeakResident();
    t->Open();
    // The dataset is still open here, so the rows it holds are part of the figure. memoryOf reads
    // the two printed numbers in this order, added and then peak.
    const std::size_t after = residentBytes(), peak = peakResidentBytes();
    std::printf("%zu %zu\n", after - before, peak > before ? peak - before : 0);
    return 0;
}

// Builds one side, times it once cold and then warm in the same process, and prints both in
// seconds. An unknown side returns 2 and prints nothing.
int timeChild(const QString &side, const QString &source, const QString &table)
{
    constexpr int kWarmRuns = 2;
    std::function<double()> run;
    // Declared out here because run captures them by reference and is called after the branch that
    // fills them has ended. Only the chosen side's pointer is set, so no other side's connection
    // exists in the process.
    std::unique_ptr<Components> components;
    std::unique_ptr<RawSqlite> sqlite;
    std::unique_ptr<RawPostgres> pg;
    std::unique_ptr<RawOdbc> odbc;
    // What a run keeps lives until its time is taken, and goes after it.
    const auto timedKeep = [](auto keep) {
        // Declared outside the timed call, so freeing the columns is not part of the time. The
        // checksum is also taken after the clock has stopped, and it makes use of the values that
        // were kept.
        std::unique_ptr<KeptColumns> kept;
        const double s = seconds([&] { kept = keep(); });
        if (!kept || kept->rows() == 0 || kept->checksum() == 0)
            throw std::runtime_error("the reference kept no rows");
        return s;
    };
    if (side == u"component") {
        components = std::make_unique<Components>(source);
        // The Components object is shared by all runs while the dataset is new in each, so a warm
        // run repeats the open and not the setup around it.
        run = [&] {
            auto t = components->table(table, clUseClient);
            const double s = seconds([&] { t->Open(); });
            if (t->RecordCount() <= 0)
                throw std::runtime_error("the client open read no rows");
            return s;
        };
    } else if (side == u"sqlite") {
        sqlite = std::make_unique<RawSqlite>(source);
        run = [&] { return timedKeep([&] { return sqlite->keepAll(table); }); };
    } else if (side == u"pg-text" || side == u"pg-binary") {
        pg = std::make_unique<RawPostgres>();
        // Captured by value, since this local ends with the branch while run is called later.
        const bool binary = side == u"pg-binary";
        run = [&, binary] { return timedKeep([&] { return pg->keepAll(table, binary); }); };
    } else if (side == u"odbc") {
        odbc = std::make_unique<RawOdbc>(source);
        run = [&] { return timedKeep([&] { return odbc->keepAll(table); }); };
    } else {
        return 2;
    }
    // Must be the first call of run in the process, as it is the figure for a cold open.
    const double first = run();
    std::vector<double> warm;
    for (int i = 0; i < kWarmRuns; ++i)
        warm.push_back(run());
    // freshRounds takes the first number as the first open and the second as the warm one.
    std::printf("%.6f %.6f\n", first, median(warm));
    return 0;
}

int qtMemoryChild(const QString &path, const QString &table)
{
    QtSqlite qt(path);
    // Measured with the Qt connection object already made, as openMemoryChild does with its own,
    // so the two memory figures can be divided by each other.
    const std::size_t before = residentBytes();
    resetPeakResident();
    QSqlQueryModel model;
    fetchToEnd(model, qt.database(), table);
    // The model is still alive and holds its rows, which is what the added figure is meant to
    // include.
    const std::size_t after = residentBytes(), peak = peakResidentBytes();
    std::printf("%zu %zu\n", after - before, peak > before ? peak - before : 0);
    return 0;
}

} // namespace bench

} // namespace vettrel
