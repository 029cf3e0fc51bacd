// Grid reads: the grid's model answering every cell of a first screen of
// the open client dataset, against QSqlQueryModel answering the same cells
// of the same table.
#include "bench/extra_figures.h"
#include "bench/harness.h"
#include "bench/sides.h"
#include "data_controls/tdbgridmodel.h"
#include "data_access/tdatasource.h"
#include <QSqlQueryModel>
#include <stdexcept>

namespace vettrel {

namespace bench {
namespace {

constexpr int kScreenRows = 40;
constexpr int kScreensPerRun = 500;

// Every cell of the first screen, as a view asks for them when it paints.
double readScreens(const QAbstractItemModel &model)
{
    if (model.rowCount() < kScreenRows)
        throw std::runtime_error("a grid model shows fewer rows than one screen");
    const int columns = model.columnCount();
    std::uint64_t n = 0;
    const double s = seconds([&] {
        for (int k = 0; k < kScreensPerRun; ++k)
            for (int r = 0; r < kScreenRows; ++r)
                for (int c = 0; c < columns; ++c)
                    n += std::uint64_t(model.data(model.index(r, c), Qt::DisplayRole).isValid());
    });
    keep(n);
    return s / kScreensPerRun;
}

} // namespace

void gridFigure(int runs, const QString &path, const QString &table, Table &out)
{
    Components components(sqliteConnectionString(path));
    auto dataSet = components.table(table, clUseClient);
    dataSet->Open();
    TDataSource source;
    source.setDataSet(dataSet.get());
    TDBGridModel grid;
    grid.setDataSource(&source);

    QtSqlite qt(path);
    QSqlQueryModel reference;
    reference.setQuery(QStringLiteral("SELECT * FROM ") + table, qt.database());

    const Rounds m = interleaved({[&] { return readScreens(grid); }, [&] { return readScreens(reference); }}, 3, runs * 4);
    out.add({"grid reads", QStringLiteral("grid model, every cell of %1 rows / QSqlQueryModel, same cells").arg(kScreenRows),
             m.ratio(0, 1), 1.0, microseconds2(m.median(0), m.median(1))});
}

} // namespace bench

} // namespace vettrel
