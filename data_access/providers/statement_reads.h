#pragma once
// How a statement reads its base tables, from the engine's own plan of it
// (SQLite's program, PostgreSQL's EXPLAIN): result metadata names a
// column's table but not which of its reads (a self-join reads it twice),
// nor whether a row came from another part of a UNION.
#include "data_access/providers/session.h"
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace vettrel {

struct StatementReads {
    bool known = false;   // the engine described the statement
    bool derived = false; // the rows are not read one stored row at a time (a UNION, a materialized part)
    QMap<QString, int> reads; // by readsKey(): how many times the table is read
    // PostgreSQL: the plan's output of the result's columns ("e.id"), and
    // the relation each scan's alias reads (readsKey()); an alias two scans
    // share is none.
    QStringList outputs;
    QMap<QString, QString> aliases;
};

// A table of the plan or the result metadata, as reads are counted by.
QString readsKey(const QString &schema, const QString &table, bool caseSensitive);

// One instruction of SQLite's program (EXPLAIN) and the b-trees it opens.
struct SqliteOp {
    QString opcode;
    qint64 p1 = 0, p2 = 0, p3 = 0;
};
struct SqliteBtree {
    QString schema, table;
    bool index = false;
};
// Btrees by (database number, root page).
using SqliteBtrees = QHash<QPair<qint64, qint64>, SqliteBtree>;
StatementReads sqliteProgramReads(const QList<SqliteOp> &program, const SqliteBtrees &btrees);

// PostgreSQL's EXPLAIN (VERBOSE, FORMAT JSON) of the statement.
StatementReads postgresPlanReads(const QByteArray &json);

// The reads of `statement` as its engine plans it, asked on `session` with
// the statement's own values bound; not known when the engine refuses to.
StatementReads sqlitePlanReads(const Session &session, const Session::CursorRequest &statement);
StatementReads postgresPlanReads(const Session &session, const Session::CursorRequest &statement);

// Makes read-only, with the reason, every column whose row the reads cannot
// place in one read of its table; with nothing known, every column of a
// table. A table read more than once places a column by the read the plan
// outputs it from (its alias, into ColumnDescription::baseRead).
void placeByReads(QList<ColumnDescription> &columns, const StatementReads &reads, bool caseSensitive);

} // namespace vettrel
