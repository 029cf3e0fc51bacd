#pragma once
// Figures that need the window, the grid or a server.
#include "bench/figures.h"
#include "bench/options.h"
#include <QString>

namespace vettrel {

namespace bench {

// Ticks of the status refresh with the connection on PostgreSQL, running
// and stopped; needs the VETTREL_PG_* variables that scripts/bench.sh sets.
void statusFigures(int runs, Table &out);

// The grid's model answering a first screen of the open client dataset on
// `table`, against QSqlQueryModel on the same table.
void gridFigure(int runs, const QString &path, const QString &table, Table &out);

// Page Down in the grid over `rows` rows of `table`; returns the grid's CPU
// seconds per page.
double pageDownFigure(int runs, const QString &path, const QString &table, qint64 rows, Table &out);

// The program's start-up to its first paint.
void startupFigure(int runs, Table &out);

// PostgreSQL server cursors of o.pgHuge rows against o.small rows: Close
// after the first screen, and another open on the same connection beside
// a half-read cursor.
void postgresCursorFigures(const Options &o, Table &out);
// Its memory child step: prints the resident bytes and the peak that
// opening `otherTable` added beside a half-read cursor on `cursorTable`.
int besideMemoryChild(const QString &cursorTable, const QString &otherTable);

} // namespace bench

} // namespace vettrel
