// The benchmark program: builds its data, measures every figure side by
// side and prints one table. Not a test: it asserts nothing.
//   vettrel_bench [--rows N] [--big N] [--small N] [--runs N] [--dir DIR]
// One step alone, in a process of its own (the memory figures, and for
// profiling with perf or callgrind):
//   vettrel_bench --child make FILE      writes the 1M-row table into FILE
//   vettrel_bench --child client FILE    opens it on a client cursor
//   vettrel_bench --child qt FILE        fetches it into QSqlQueryModel
//   vettrel_bench --child filter FILE    opens it and filters it ten times
#include "bench/bench_data.h"
#include "bench/extra_figures.h"
#include "bench/figures.h"
#include "bench/harness.h"
#include "bench/sides.h"
#include "data_access/errors.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <iostream>

namespace bench {
namespace {

const QString kTable = QStringLiteral("big");
const QString kHuge = QStringLiteral("huge");
const QString kSmall = QStringLiteral("small");

void fetchToEnd(QSqlQueryModel &model, const QSqlDatabase &db, const QString &table)
{
    model.setQuery(QStringLiteral("SELECT * FROM ") + table, db);
    while (model.canFetchMore())
        model.fetchMore();
}

// Child processes: client and qt print the bytes that one open added.
int childStep(const QString &what, const QString &path)
{
    if (what == u"client") {
        Components components(path);
        auto table = components.table(kTable, clUseClient);
        const std::size_t before = residentBytes();
        table->Open();
        std::printf("%zu\n", residentBytes() - before);
        return 0;
    }
    if (what == u"qt") {
        QtSqlite qt(path);
        const std::size_t before = residentBytes();
        {
            QSqlQueryModel model;
            fetchToEnd(model, qt.database(), kTable);
            std::printf("%zu\n", residentBytes() - before);
        }
        return 0;
    }
    if (what == u"filter") { // the filter alone, to profile
        Components components(path);
        auto table = components.table(kTable, clUseClient);
        table->Open();
        table->setFilter(QString::fromUtf8(filterText()));
        for (int i = 0; i < 10; ++i) {
            table->setFiltered(true);
            table->setFiltered(false);
        }
        std::printf("0\n");
        return 0;
    }
    if (what == u"make") { // a data file to profile against
        makeTable(path, kTable, 1000000);
        std::printf("0\n");
        return 0;
    }
    return 2;
}

double memoryMedian(const QString &what, const QString &path, int runs)
{
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(childFigure({QStringLiteral("--child"), what, path}));
    return median(values);
}

struct Options {
    qint64 rows = 1000000, huge = 10000000, small = 10000;
    int runs = 7;
    QString dir;
};

void openFigures(const Options &o, const QString &path, Table &out)
{
    RawSqlite raw(path);
    QtSqlite qt(path);
    Components components(path);
    const Run client = [&] {
        auto table = components.table(kTable, clUseClient);
        const double s = seconds([&] { table->Open(); });
        if (table->RecordCount() != o.rows)
            throw std::runtime_error("client open read the wrong number of rows");
        return s;
    };
    const Run engine = [&] {
        std::uint64_t sum = 0;
        const double s = seconds([&] { sum = raw.readAll(kTable); });
        keep(sum);
        return s;
    };
    const Run model = [&] {
        QSqlQueryModel m;
        return seconds([&] { fetchToEnd(m, qt.database(), kTable); });
    };
    const Rounds m = interleaved({client, engine, model}, 1, o.runs);
    const QString rows = QStringLiteral("%1 rows").arg(o.rows);
    out.add({"client open", QStringLiteral("clUseClient open of ") + rows + QStringLiteral(" / raw sqlite3_step loop"),
             m.ratio(0, 1), 1.5, seconds2(m.median(0), m.median(1))});

    const double fileBytes = double(QFileInfo(path).size());
    const double clientBytes = memoryMedian(QStringLiteral("client"), path, 3);
    out.add({"client memory", "resident memory added by that open / database file", clientBytes / fileBytes, 1.5,
             mebibytes2(clientBytes, fileBytes)});

    out.add({"versus Qt: time", "client open / QSqlQueryModel fetched to the end", m.ratio(0, 2), 0.7,
             seconds2(m.median(0), m.median(2))});
    const double qtBytes = memoryMedian(QStringLiteral("qt"), path, 3);
    out.add({"versus Qt: memory", "memory added by client open / by QSqlQueryModel", clientBytes / qtBytes, 0.35,
             mebibytes2(clientBytes, qtBytes)});
}

void serverFigure(const Options &o, const QString &path, Table &out)
{
    Components components(path);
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
             1.5, milliseconds2(m.median(0), m.median(1))});
}

void filterFigure(const Options &o, const QString &path, Table &out)
{
    RawSqlite raw(path);
    Components components(path);
    auto table = components.table(kTable, clUseClient);
    table->Open();
    table->setFilter(QString::fromUtf8(filterText()));
    const std::int64_t expected = raw.count(kTable, filterWhere());
    const Run apply = [&] {
        const double s = seconds([&] { table->setFiltered(true); });
        if (table->RecordCount() != expected)
            throw std::runtime_error("the filter and SQLite disagree on the rows");
        table->setFiltered(false);
        return s;
    };
    const Run count = [&] {
        return seconds([&] { raw.count(kTable, filterWhere()); });
    };
    const Rounds m = interleaved({apply, count}, 1, o.runs);
    out.add({"filter", QStringLiteral("Filtered on (%1) / SQLite COUNT(*) WHERE, %2 of %3 rows")
                           .arg(QString::fromUtf8(filterText())).arg(expected).arg(o.rows),
             m.ratio(0, 1), 1.0, seconds2(m.median(0), m.median(1))});
}

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &key = args[i], &value = args[i + 1];
        if (key == u"--rows") o.rows = value.toLongLong();
        else if (key == u"--big") o.huge = value.toLongLong();
        else if (key == u"--small") o.small = value.toLongLong();
        else if (key == u"--runs") o.runs = value.toInt();
        else if (key == u"--dir") o.dir = value;
        else throw std::runtime_error("unknown argument " + key.toStdString());
    }
    return o;
}

int run(const QStringList &args)
{
    if (args.size() == 4 && args[1] == u"--child")
        return childStep(args[2], args[3]);
    const Options o = parse(args);
    QTemporaryDir scratch(o.dir.isEmpty() ? QDir::tempPath() + QStringLiteral("/vettrel-bench.XXXXXX")
                                          : o.dir + QStringLiteral("/vettrel-bench.XXXXXX"));
    const QString path = scratch.filePath(QStringLiteral("bench.db"));
    const QString hugePath = scratch.filePath(QStringLiteral("huge.db"));
    std::cerr << "generating data..." << std::endl;
    makeTable(path, kTable, o.rows);
    makeTable(hugePath, kHuge, o.huge);
    makeTable(hugePath, kSmall, o.small);

    Table table;
    // A figure that cannot be measured says why in the table; the others go on.
    const auto measure = [&table](const char *name, const std::function<void()> &figure) {
        std::cerr << name << "..." << std::endl;
        try {
            figure();
        } catch (const Exception &e) {
            table.add({name, QString(), -1, 0, QStringLiteral("not measured: ") + e.message()});
        } catch (const std::exception &e) {
            table.add({name, QString(), -1, 0, QStringLiteral("not measured: ") + QString::fromUtf8(e.what())});
        }
    };
    measure("client open and memory", [&] { openFigures(o, path, table); });
    measure("server first screen", [&] { serverFigure(o, hugePath, table); });
    measure("filter", [&] { filterFigure(o, path, table); });
    measure("grid reads", [&] { gridFigure(o.runs, path, kTable, table); });
    measure("status refresh", [&] { statusFigures(o.runs, table); });
    table.print(std::cout);
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char **argv)
{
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
