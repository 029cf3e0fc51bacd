// What PostgreSQL's own catalog says of the tables a user can see: kinds,
// columns, whether the server writes through a view, the user's right to
// change a table.
#include "data_access/providers/postgresql/pg_session.h"

namespace vettrel {

// Lists ordinary, partitioned and foreign tables, views and materialized views, those of the
// current schema first, since false sorts before true. Other sessions' temporary schemas are left
// out with the rest of pg_*, the user's own is kept. A failed query gives an empty list, just as
// no tables do.
QList<CatalogTable> PgSession::catalogTables() const
{
    QList<CatalogTable> out;
    QSqlQuery q = newQuery(false, true);
    // pg_relation_is_updatable: bit 4 is UPDATE (CMD_UPDATE = 2).
    if (!q.exec(QStringLiteral(
            "SELECT n.nspname, c.relname, c.relkind, pg_relation_is_updatable(CAST(c.oid AS regclass), false) & 4 <> 0, "
            "has_table_privilege(c.oid, 'UPDATE') FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname <> 'information_schema' "
            "AND (n.nspname NOT LIKE 'pg\\_%' OR n.oid = pg_my_temp_schema()) "
            "ORDER BY n.nspname <> current_schema(), n.nspname, c.relname")))
        return out;
    while (q.next()) {
        const QString kind = q.value(2).toString();
        const bool updatable = q.value(3).toBool(), allowed = q.value(4).toBool();
        // Stays empty when the table can be changed. The first reason that holds wins, so a
        // materialized view gets its own text before the check for updatable views.
        QString refusal;
        if (kind == u"m")
            refusal = QStringLiteral("материализованное представление: в него не пишут, его обновляют целиком");
        else if (!updatable)
            refusal = QStringLiteral("представление, через которое PostgreSQL сам не пишет (нет правил или триггеров INSTEAD OF)");
        else if (!allowed)
            refusal = QStringLiteral("у пользователя нет права UPDATE на неё");
        out.append({q.value(0).toString(), q.value(1).toString(), kind == u"v" || kind == u"m", refusal});
    }
    return out;
}

QList<CatalogColumn> PgSession::catalogColumns(const CatalogTable &table) const
{
    QList<CatalogColumn> out;
    QSqlQuery q = newQuery(false, true);
    // to_regclass gives NULL for a name it does not find, so an unknown table yields no columns
    // instead of an error. attnum > 0 leaves out system columns, and dropped columns keep their
    // row in pg_attribute, so they are filtered too.
    q.prepare(QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), NOT a.attnotnull FROM pg_attribute a "
                             "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
    q.addBindValue(catalogTableName(table));
    if (q.exec())
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()});
    return out;
}

} // namespace vettrel
