// The benchmark program: builds its data, measures every figure side by
// side and prints one table. Not a test: it asserts nothing.
//   vettrel_bench [--rows N] [--pg-rows N] [--odbc-rows N] [--big N] [--small N]
//                 [--pg-big N] [--grid-rows N,N,...] [--runs N] [--rounds N] [--dir DIR]
//                 [--only open,postgres,odbc,filter,server,cursor,grid,pagedown,startup,status]
// One step alone, in a process of its own (the memory figures, and for
// profiling with perf or callgrind):
//   vettrel_bench --child make FILE [business] writes big_1000000 (or biz_1000000) into FILE
//   vettrel_bench --child open CONNECTION TABLE   opens TABLE on a client cursor, prints added and peak bytes
//   vettrel_bench --child qt FILE TABLE        the same for QSqlQueryModel on a SQLite file
//   vettrel_bench --child time SIDE SOURCE TABLE  one side of an open figure, timed in a process of its own:
//                                              prints its first open and the median of the warm ones
//   vettrel_bench --child filter FILE TABLE    opens TABLE (either data set) and filters it ten times
//   vettrel_bench --child beside CURSOR OTHER  PostgreSQL: opens OTHER beside a half-read server cursor on CURSOR
#include "bench/bench_data.h"
#include "bench/extra_figures.h"
#include "bench/figures.h"
#include "bench/harness.h"
#include "bench/open_figures.h"
#include "bench/options.h"
#include "bench/postgres_side.h"
#include "bench/sides.h"
#include "data_access/errors.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <iostream>
#include <set>

namespace vettrel {

namespace bench {
namespace {

const QString kHuge = QStringLiteral("huge");
const QString kSmall = QStringLiteral("small");

int childStep(const QStringList &args)
{
    const QString &what = args[2];
    if (what == u"open" && args.size() == 5)
        return openMemoryChild(args[3], args[4]);
    if (what == u"time" && args.size() == 6)
        return timeChild(args[3], args[4], args[5]);
    if (what == u"qt" && args.size() == 5)
        return qtMemoryChild(args[3], args[4]);
    if (what == u"beside" && args.size() == 5)
        return besideMemoryChild(args[3], args[4]);
    if (what == u"filter" && args.size() == 5) { // the filter alone, to profile
        Components components(sqliteConnectionString(args[3]));
        auto table = components.table(args[4], clUseClient);
        table->Open();
        const DataKind &kind = args[4].startsWith(businessData().prefix) ? businessData() : syntheticData();
        table->setFilter(kind.filterText(1000000));
        for (int i = 0; i < 10; ++i) {
            table->setFiltered(true);
            table->setFiltered(false);
        }
        std::printf("0\n");
        return 0;
    }
    if (what == u"make" && (args.size() == 4 || args.size() == 5)) { // a data file to profile against
        const DataKind &kind = args.size() == 5 && args[4] == u"business" ? businessData() : syntheticData();
        kind.make(args[3], kind.table(1000000), 1000000);
        std::printf("0\n");
        return 0;
    }
    return 2;
}

void serverFigure(const Options &o, const QString &path, Table &out)
{
    Components components(sqliteConnectionString(path));
    const auto firstScreen = [&](const QString &name) {
        return Run([&components, name] {
            auto table = components.table(name, clUseServer);
            const double s = seconds([&] {
                table->Open();
                int nulls = 0;
                for (int r = 0; r < 40; ++r)
                    for (int c = 0; c < table->FieldCount(); ++c)
                        nulls += table->rowValue(r, c).isNull();
                keep(std::uint64_t(nulls));
            });
            return s;
        });
    };
    const Rounds m = interleaved({firstScreen(kHuge), firstScreen(kSmall)}, 3, o.runs * 4);
    out.add({"server first screen",
             QStringLiteral("clUseServer open + 40 rows, %1 rows / %2 rows").arg(o.huge).arg(o.small), m.ratio(0, 1),
             1.1, milliseconds2(m.median(0), m.median(1))});
}

void pageDownFigures(const Options &o, Table &out)
{
    std::vector<std::pair<qint64, double>> perPage;
    for (const qint64 rows : o.gridRows) {
        const DataKind &kind = syntheticData();
        perPage.emplace_back(rows, pageDownFigure(o.runs, kind.file(o.dir, rows), kind.table(rows), rows, out));
    }
    if (perPage.size() > 1) {
        const auto &[fewRows, few] = perPage.front();
        const auto &[manyRows, many] = perPage.back();
        out.add({"Page Down: row count", QStringLiteral("grid CPU per page, %1 rows / %2 rows (independent of the row count: about 1)")
                                             .arg(manyRows).arg(fewRows),
                 many / few, 1.2, microseconds2(many, few)});
    }
}

int run(const QStringList &args)
{
    if (args.size() >= 4 && args[1] == u"--child")
        return childStep(args);
    Options o = parseOptions(args);
    QTemporaryDir scratch(o.dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/vettrel-bench.XXXXXX")
                                          : o.dir + QStringLiteral("/vettrel-bench.XXXXXX"));
    o.dir = scratch.path();
    const auto wanted = [&o](const char *group) { return o.only.isEmpty() || o.only.contains(QLatin1String(group)); };

    std::cerr << "generating data..." << std::endl;
    std::set<std::pair<QString, qint64>> made;
    const auto make = [&](const DataKind &kind, qint64 rows) {
        if (made.insert({kind.prefix, rows}).second)
            kind.make(kind.file(o.dir, rows), kind.table(rows), rows);
    };
    const DataKind *kinds[] = {&syntheticData(), &businessData()};
    for (const DataKind *kind : kinds) {
        if (wanted("open") || wanted("filter"))
            make(*kind, o.rows);
        if (wanted("postgres") && postgresAvailable())
            make(*kind, o.pgRows);
        if (wanted("odbc"))
            make(*kind, o.odbcRows);
    }
    if (wanted("grid"))
        make(syntheticData(), o.rows);
    if (wanted("pagedown"))
        for (const qint64 rows : o.gridRows)
            make(syntheticData(), rows);
    const QString hugePath = scratch.filePath(QStringLiteral("huge.db"));
    if (wanted("server")) {
        makeTable(hugePath, kHuge, o.huge);
        makeTable(hugePath, kSmall, o.small);
    }

    Table table;
    // A figure that cannot be measured says why in the table; the others go on.
    const auto measure = [&](const char *group, const QString &name, const std::function<void()> &figure) {
        if (!wanted(group))
            return;
        std::cerr << name.toStdString() << "..." << std::endl;
        try {
            figure();
        } catch (const Exception &e) {
            table.add({name, QString(), -1, 0, QStringLiteral("not measured: ") + e.message()});
        } catch (const std::exception &e) {
            table.add({name, QString(), -1, 0, QStringLiteral("not measured: ") + QString::fromUtf8(e.what())});
        }
    };
    for (const DataKind *kind : kinds) {
        const DataKind &k = *kind;
        measure("open", QStringLiteral("SQLite client open, ") + k.label, [&] { sqliteOpenFigures(o, k, table); });
        measure("postgres", QStringLiteral("PostgreSQL client open, ") + k.label, [&] { postgresOpenFigures(o, k, table); });
        measure("odbc", QStringLiteral("ODBC client open, ") + k.label, [&] { odbcOpenFigures(o, k, table); });
        measure("filter", QStringLiteral("filter, ") + k.label, [&] { filterFigures(o, k, table); });
    }
    measure("server", QStringLiteral("server first screen"), [&] { serverFigure(o, hugePath, table); });
    measure("cursor", QStringLiteral("PostgreSQL server cursor"), [&] { postgresCursorFigures(o, table); });
    measure("grid", QStringLiteral("grid reads"), [&] {
        gridFigure(o.runs, syntheticData().file(o.dir, o.rows), syntheticData().table(o.rows), table);
    });
    measure("pagedown", QStringLiteral("Page Down"), [&] { pageDownFigures(o, table); });
    measure("startup", QStringLiteral("start-up"), [&] { startupFigure(o.runs, table); });
    measure("status", QStringLiteral("status refresh"), [&] { statusFigures(o.runs, table); });
    table.print(std::cout);
    return 0;
}

} // namespace
} // namespace bench

} // namespace vettrel

using namespace vettrel;

int main(int argc, char **argv)
{
    // Offscreen unless the environment names a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return bench::run(app.arguments());
    } catch (const Exception &e) {
        std::cerr << "vettrel_bench: " << e.message().toStdString() << std::endl;
    } catch (const std::exception &e) {
        std::cerr << "vettrel_bench: " << e.what() << std::endl;
    }
    return 1;
}
