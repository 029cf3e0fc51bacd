/*
 * Finds column origins through the driver's native handle for SQLite and PostgreSQL, and through
 * Qt's field data otherwise. PostgreSQL gives only numbers at first, so its names need a second
 * step, resolvePostgreSqlOrigins(), once the session is free for another query.
 */
#include "data_access/column_origin.h"
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <sqlite3.h>

// Qt hands SQLite's statement out as a QVariant holding the raw pointer.
sqlite3_stmt *sqliteStatementOf(const QSqlQuery &query)
{
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    // constData() is untyped, so the type name is checked before the cast; another driver's handle
    // would otherwise be read as the wrong pointer. The statement still belongs to the query.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(h.constData());
}

namespace {

PGresult *postgresResult(const QSqlQuery &query)
{
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "pg_result*") != 0)
        return nullptr;
    return *static_cast<PGresult *const *>(h.constData());
}

// Qt's ODBC driver leaves bytes after a NUL in the table name.
QString cutAtNul(const QString &s)
{
    const qsizetype nul = s.indexOf(QChar(0));
    return nul < 0 ? s : s.left(nul);
}
}

QList<ColumnOrigin> columnOrigins(const QSqlQuery &query, Engine engine)
{
    const QSqlRecord rec = query.record();
    QList<ColumnOrigin> out;
    out.reserve(rec.count());
    sqlite3_stmt *stmt = engine == Engine::SQLite ? sqliteStatementOf(query) : nullptr;
    // Qt's own table lookup runs a second query, which a streamed result refuses.
    PGresult *pg = engine == Engine::PostgreSQL ? postgresResult(query) : nullptr;
    for (int i = 0; i < rec.count(); ++i) {
        ColumnOrigin o;
        if (stmt) {
            // SQLite returns null for a column that is an expression, which becomes an empty
            // string here.
            auto text = [](const char *p) { return p ? QString::fromUtf8(p) : QString(); };
            o.schema = text(sqlite3_column_database_name(stmt, i));
            o.table = text(sqlite3_column_table_name(stmt, i));
            o.column = text(sqlite3_column_origin_name(stmt, i));
            o.declType = text(sqlite3_column_decltype(stmt, i));
        } else if (pg) {
            // PQftable gives 0 for an expression. The field name is the label in the result,
            // possibly an alias, and stands until the catalog supplies the real column name.
            o.tableOid = PQftable(pg, i);
            o.tableColumn = PQftablecol(pg, i);
            o.column = rec.fieldName(i);
        } else {
            o.table = cutAtNul(rec.field(i).tableName());
            o.column = rec.fieldName(i);
        }
        out.append(o);
    }
    return out;
}

void resolvePostgreSqlOrigins(const Session &session, QList<ColumnOrigin> &origins)
{
    QSqlQuery q = session.newQuery(false, true);
    q.prepare(QStringLiteral("SELECT n.nspname, c.relname, a.attname FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "JOIN pg_attribute a ON a.attrelid = c.oid WHERE c.oid = ? AND a.attnum = ?"));
    for (ColumnOrigin &o : origins) {
        // Expressions have no table to look up, and entries already named are skipped, so a
        // repeated call only retries those still unnamed.
        if (o.tableOid == 0 || !o.table.isEmpty())
            continue;
        // Values bind by position: table number first, then column number. The unsigned 32-bit
        // number is widened because it may not fit an int.
        q.addBindValue(qlonglong(o.tableOid));
        q.addBindValue(o.tableColumn);
        // A failed or empty lookup raises nothing: the table stays empty and the column keeps its
        // label.
        if (q.exec() && q.next()) {
            o.schema = q.value(0).toString();
            o.table = q.value(1).toString();
            o.column = q.value(2).toString();
        }
        q.finish();
    }
}
