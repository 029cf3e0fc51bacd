// Page Down through a client dataset in the grid, painted after every key,
// against QTableView over QSqlQueryModel holding the same rows; CPU per page.
#include "bench/extra_figures.h"
#include "bench/harness.h"
#include "bench/sides.h"
#include "data_controls/tdbgrid.h"
#include "data_access/tdatasource.h"
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQueryModel>
#include <QTableView>
#include <stdexcept>

namespace vettrel {

namespace bench {
namespace {

constexpr int kPages = 100;

void press(QWidget *view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(view, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(view, &up);
}

// CPU seconds per page of kPages Page Downs from the top, each painted;
// `rowsPerPage` gets how far a page moved.
double pageDown(QTableView &view, int &rowsPerPage)
{
    press(&view, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    const int first = view.currentIndex().row();
    const double start = cpuSeconds();
    for (int i = 0; i < kPages; ++i) {
        press(&view, Qt::Key_PageDown);
        QApplication::processEvents();
    }
    const double s = cpuSeconds() - start;
    rowsPerPage = (view.currentIndex().row() - first) / kPages;
    if (rowsPerPage < 2)
        throw std::runtime_error("Page Down did not move a page at a time");
    return s / kPages;
}

} // namespace

double pageDownFigure(int runs, const QString &path, const QString &table, qint64 rows, Table &out)
{
    Components components(sqliteConnectionString(path));
    auto dataSet = components.table(table, clUseClient);
    dataSet->Open();
    TDataSource source;
    source.setDataSet(dataSet.get());
    TDBGrid grid(nullptr);
    grid.resize(800, 600);
    grid.setDataSource(&source);
    grid.show();

    QtSqlite qt(path);
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("SELECT * FROM ") + table, qt.database());
    while (model.canFetchMore())
        model.fetchMore();
    QTableView reference;
    reference.resize(800, 600);
    reference.setModel(&model);
    // The same cells on both sides: the grid's row height and column widths.
    reference.verticalHeader()->setDefaultSectionSize(grid.verticalHeader()->defaultSectionSize());
    reference.verticalHeader()->setFixedWidth(grid.verticalHeader()->width());
    for (int c = 0; c < model.columnCount(); ++c)
        reference.setColumnWidth(c, grid.columnWidth(c));
    reference.show();
    QApplication::processEvents();
    if (model.rowCount() != rows || grid.model()->rowCount() != rows)
        throw std::runtime_error("the grids do not show every row");

    int gridPage = 0, referencePage = 0;
    const Rounds m = interleaved({[&] { return pageDown(grid, gridPage); }, [&] { return pageDown(reference, referencePage); }},
                                 1, runs);
    out.add({QStringLiteral("Page Down (%1 rows)").arg(rows),
             QStringLiteral("CPU per page, grid over a client dataset / QTableView over QSqlQueryModel, same row height"
                            " and column widths"),
             m.ratio(0, 1), 1.0,
             microseconds2(m.median(0), m.median(1)) + QStringLiteral(", %1 / %2 rows a page").arg(gridPage).arg(referencePage)});
    return m.median(0);
}

} // namespace bench

} // namespace vettrel
