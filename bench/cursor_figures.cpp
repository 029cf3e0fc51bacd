// PostgreSQL server cursors, a huge one against a small one: the open and
// its first screen, Close after it, and another dataset opened on the same connection while
// the cursor is half read (time, and the memory that open added).
#include "bench/extra_figures.h"
#include "bench/harness.h"
#include "bench/postgres_side.h"
#include "bench/sides.h"
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace vettrel {

namespace bench {
namespace {

// Opening belongs to the work here, so a caller that times this call measures the open and 40 rows
// of reads together. The null count has no meaning of its own; handing it to keep() stops the
// reads from being dropped as unused.
void firstScreen(TADOTable &t)
{
    t.Open();
    int nulls = 0;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < t.FieldCount(); ++c)
            nulls += t.rowValue(r, c).isNull();
    keep(std::uint64_t(nulls));
}

// A table whose row count already matches is reused as it stands, so a change to the columns below
// takes effect only once the old table is dropped or its size changes.
void makeCursorTable(const RawPostgres &pg, const QString &name, qint64 rows)
{
    if (pg.count(name) == rows)
        return;
    pg.exec(QStringLiteral("DROP TABLE IF EXISTS ") + name);
    // Row 1234, for example, becomes id 1234, v 'row 1234', n 234.
    pg.exec(QStringLiteral("CREATE TABLE %1 AS SELECT g AS id, 'row ' || g AS v, g % 1000 AS n "
                           "FROM generate_series(1, %2) g").arg(name).arg(rows));
    // A freshly created table has no planner statistics, so they are gathered here and not left to
    // chance during the measurements.
    pg.exec(QStringLiteral("ANALYZE ") + name);
}

} // namespace

// Each figure divides the huge table's cost by the small one's, so a goal of 1.1 lets the huge
// cursor cost at most a tenth more.
void postgresCursorFigures(const Options &o, Table &out)
{
    RawPostgres pg;
    const QString huge = QStringLiteral("cursor_%1").arg(o.pgHuge), small = QStringLiteral("cursor_%1").arg(o.small);
    std::cerr << "  generating " << o.pgHuge << " rows on PostgreSQL..." << std::endl;
    makeCursorTable(pg, huge, o.pgHuge);
    makeCursorTable(pg, small, o.small);
    const QString other = QStringLiteral("cursor_other");
    makeCursorTable(pg, other, 1000);
    Components components(postgresConnectionString());
    // With o.runs at 10 this gives 5, and at 4 it is raised to 3; the timed figures below use
    // twice as many rounds.
    const int runs = std::max(3, o.runs / 2);
    const QString sizes = QStringLiteral("%1 rows / %2 rows").arg(o.pgHuge).arg(o.small);

    const auto openFirstScreen = [&](const QString &name) {
        // The name is copied into the closure because the Run is called after this helper has
        // returned. Close stays outside the timed part.
        return Run([&components, name] {
            auto t = components.table(name, clUseServer);
            const double s = seconds([&] { firstScreen(*t); });
            t->Close();
            return s;
        });
    };
    const Rounds open = interleaved({openFirstScreen(huge), openFirstScreen(small)}, 1, runs * 2);
    out.add({"PostgreSQL server cursor: first screen", QStringLiteral("clUseServer open + 40 rows, ") + sizes, open.ratio(0, 1),
             1.1, milliseconds2(open.median(0), open.median(1))});

    const auto closeAfterFirstScreen = [&](const QString &name) {
        return Run([&components, name] {
            auto t = components.table(name, clUseServer);
            firstScreen(*t);
            // Only Close is timed; the open and the reads before it are set-up.
            return seconds([&] { t->Close(); });
        });
    };
    const Rounds close = interleaved({closeAfterFirstScreen(huge), closeAfterFirstScreen(small)}, 1, runs * 2);
    out.add({"PostgreSQL server cursor: Close", QStringLiteral("Close after the first screen, ") + sizes, close.ratio(0, 1), 1.1,
             milliseconds2(close.median(0), close.median(1))});

    const auto openBeside = [&](const QString &name) {
        return Run([&components, name, &other] {
            auto t = components.table(name, clUseServer);
            firstScreen(*t);
            auto second = components.table(other, clUseClient);
            // The server cursor is still open with 40 rows read at this point, and only the second
            // dataset's open is timed.
            const double s = seconds([&] { second->Open(); });
            second->Close();
            t->Close();
            return s;
        });
    };
    const Rounds beside = interleaved({openBeside(huge), openBeside(small)}, 1, runs * 2);
    out.add({"PostgreSQL: open beside a half-read cursor",
             QStringLiteral("client open of 1000 rows on the same connection beside a server cursor after its first screen, ") + sizes,
             beside.ratio(0, 1), 1.1, milliseconds2(beside.median(0), beside.median(1))});
    // The memory in fresh processes, so that no freed memory of an earlier round hides it.
    std::vector<double> memory[2];
    for (int i = 0; i < 3; ++i)
        for (int side = 0; side < 2; ++side)
            memory[side].push_back(childFigures({QStringLiteral("--child"), QStringLiteral("beside"), side ? small : huge, other}).at(1));
    const double hugeBytes = median(memory[0]), smallBytes = median(memory[1]);
    const double floor = 1048576; // below a mebibyte counts as flat
    // Raising both sides to the floor keeps small noise from looking like growth: 300 KiB against
    // 200 KiB gives 1, while 8 MiB against 200 KiB gives 8. The detail column still shows the
    // unraised medians.
    out.add({"PostgreSQL: memory of that open",
             QStringLiteral("peak resident memory it added, ") + sizes + QStringLiteral(" (each at least 1 MiB; flat: about 1)"),
             std::max(hugeBytes, floor) / std::max(smallBytes, floor), 1.1, mebibytes2(hugeBytes, smallBytes)});
}

int besideMemoryChild(const QString &cursorTable, const QString &otherTable)
{
    Components components(postgresConnectionString());
    auto t = components.table(cursorTable, clUseServer);
    firstScreen(*t);
    auto second = components.table(otherTable, clUseClient);
    // The baseline comes after the cursor's first screen, so the cursor's own memory is left out,
    // and the peak is reset just before the open so that earlier peaks do not count.
    const std::size_t before = residentBytes();
    resetPeakResident();
    second->Open();
    const std::size_t after = residentBytes(), peak = peakResidentBytes();
    // The sizes are unsigned, so a shrink is printed as 0 instead of wrapping to a huge number.
    // childFigures() expects this as the last line of output.
    std::printf("%zu %zu\n", after > before ? after - before : 0, peak > before ? peak - before : 0);
    return 0;
}

} // namespace bench

} // namespace vettrel
