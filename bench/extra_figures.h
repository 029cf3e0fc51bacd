#pragma once
// Figures that need the window or the grid.
#include "bench/figures.h"
#include <QString>

namespace bench {

// Ticks of the status refresh with the connection on PostgreSQL, running
// and stopped; needs the VETTREL_PG_* variables that scripts/bench.sh sets.
void statusFigures(int runs, Table &out);

// The grid's model answering a first screen of the open client dataset on
// `table`, against QSqlQueryModel on the same table.
void gridFigure(int runs, const QString &path, const QString &table, Table &out);

} // namespace bench
