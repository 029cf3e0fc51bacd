#pragma once
// Client opens and their memory on every engine, on one kind of data.
#include "bench/bench_data.h"
#include "bench/figures.h"
#include "bench/options.h"

namespace vettrel {

namespace bench {

// kind.file(o.dir, rows) holds kind.table(rows) for every size in `o`.
void sqliteOpenFigures(const Options &o, const DataKind &kind, Table &out);
void postgresOpenFigures(const Options &o, const DataKind &kind, Table &out);
void odbcOpenFigures(const Options &o, const DataKind &kind, Table &out);
void filterFigures(const Options &o, const DataKind &kind, Table &out);

// The child step behind the memory figures: opens `table` on a client
// cursor over `connectionString` and prints the resident bytes that open
// added and its peak above the start.
int openMemoryChild(const QString &connectionString, const QString &table);
// The child step behind the open times: `side` (component, sqlite,
// pg-text, pg-binary, odbc) opens `table` of `source` (a connection string,
// a file, or "-" for PostgreSQL's reference) once and twice more, and prints
// the first time and the median of the others.
int timeChild(const QString &side, const QString &source, const QString &table);
// The same for QSqlQueryModel on the SQLite file.
int qtMemoryChild(const QString &path, const QString &table);

} // namespace bench

} // namespace vettrel
