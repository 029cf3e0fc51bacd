#include "data_access/providers/statement_reads.h"
#include "data_access/refusals.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace vettrel {

QString readsKey(const QString &schema, const QString &table, bool caseSensitive)
{
    const QString key = schema + u'\n' + table;
    return caseSensitive ? key : key.toLower();
}

StatementReads sqliteProgramReads(const QList<SqliteOp> &program, const SqliteBtrees &btrees)
{
    StatementReads out;
    out.known = true;
    QHash<qint64, SqliteBtree> cursors;
    QSet<qint64> ephemeral, seekedIndexes;
    qint64 resultFirst = -1, resultCount = 0;
    int resultRows = 0;
    for (const SqliteOp &op : program) {
        if (op.opcode == u"OpenRead" || op.opcode == u"ReopenIdx") {
            const auto b = btrees.find({op.p3, op.p2});
            if (b == btrees.end()) { // a b-tree of no table the schema lists
                out.known = false;
                return out;
            }
            cursors.insert(op.p1, *b);
        } else if (op.opcode == u"OpenEphemeral" || op.opcode == u"OpenAutoindex" || op.opcode == u"OpenDup") {
            ephemeral.insert(op.p1);
        } else if (op.opcode == u"DeferredSeek") {
            seekedIndexes.insert(op.p1); // an index whose table cursor reads the row: one read
        } else if (op.opcode == u"ResultRow") {
            ++resultRows;
            resultFirst = op.p1;
            resultCount = op.p2;
        } else if (op.opcode == u"InitCoroutine") {
            out.derived = true; // a part computed apart (a compound with ORDER BY, a subquery)
        }
    }
    // Each part of UNION ALL hands its rows out itself; UNION, a
    // materialized view or CTE hand out rows of a temporary table.
    if (resultRows != 1)
        out.derived = true;
    for (const SqliteOp &op : program)
        if (op.opcode == u"Column" && ephemeral.contains(op.p1) && op.p3 >= resultFirst
            && op.p3 < resultFirst + resultCount)
            out.derived = true;
    for (auto c = cursors.cbegin(); c != cursors.cend(); ++c)
        if (!c->index || !seekedIndexes.contains(c.key()))
            out.reads[readsKey(c->schema, c->table, false)] += 1;
    return out;
}

namespace {
void countPlan(const QJsonObject &node, StatementReads &out)
{
    const QString type = node.value(QLatin1String("Node Type")).toString();
    // A CTE is read once and its rows handed to each of its scans.
    if (type == u"CTE Scan" || type == u"WorkTable Scan")
        out.derived = true;
    if (node.contains(QLatin1String("Relation Name"))) {
        const QString key = readsKey(node.value(QLatin1String("Schema")).toString(),
                                     node.value(QLatin1String("Relation Name")).toString(), true);
        out.reads[key] += 1;
        const QString alias = node.value(QLatin1String("Alias")).toString();
        out.aliases.insert(alias, out.aliases.contains(alias) ? QString() : key);
    }
    for (const QJsonValue &child : node.value(QLatin1String("Plans")).toArray())
        countPlan(child.toObject(), out);
}
} // namespace

StatementReads postgresPlanReads(const QByteArray &json)
{
    StatementReads out;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const QJsonObject plan = doc.array().at(0).toObject().value(QLatin1String("Plan")).toObject();
    if (plan.isEmpty())
        return out;
    out.known = true;
    countPlan(plan, out);
    for (const QJsonValue &v : plan.value(QLatin1String("Output")).toArray())
        out.outputs << v.toString();
    return out;
}

namespace {
// The statement with `prefix` before it, run with its values bound.
bool runPlan(QSqlQuery &q, const QString &prefix, const Session::CursorRequest &statement)
{
    const QString sql = prefix + statement.sql;
    if (statement.values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (auto v = statement.values.cbegin(); v != statement.values.cend(); ++v)
        q.bindValue(u':' + v.key(), v.value());
    return q.exec();
}
} // namespace

StatementReads sqlitePlanReads(const Session &session, const Session::CursorRequest &statement)
{
    SqliteBtrees btrees;
    QSqlQuery q = session.newQuery(false, true);
    QList<QPair<qint64, QString>> schemas;
    if (!q.exec(QStringLiteral("PRAGMA database_list")))
        return {};
    while (q.next())
        schemas.append({q.value(0).toLongLong(), q.value(1).toString()});
    for (const auto &[number, schema] : std::as_const(schemas)) {
        if (!q.exec(QStringLiteral("SELECT type, tbl_name, rootpage FROM %1.sqlite_schema WHERE rootpage > 0")
                        .arg(session.quoteColumnName(schema))))
            return {};
        while (q.next())
            btrees.insert({number, q.value(2).toLongLong()},
                          SqliteBtree{schema, q.value(1).toString(), q.value(0).toString() == u"index"});
    }
    q.finish();
    if (!runPlan(q, QStringLiteral("EXPLAIN "), statement))
        return {};
    QList<SqliteOp> program;
    while (q.next())
        program.append({q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong()});
    return sqliteProgramReads(program, btrees);
}

StatementReads postgresPlanReads(const Session &session, const Session::CursorRequest &statement)
{
    QSqlQuery q = session.newQuery(false, true);
    if (!runPlan(q, QStringLiteral("EXPLAIN (VERBOSE, FORMAT JSON) "), statement) || !q.next())
        return {};
    return postgresPlanReads(q.value(0).toString().toUtf8());
}

namespace {
// An identifier as PostgreSQL's EXPLAIN may write it: bare when it is
// lower case letters, digits and _ (a keyword is quoted there), and in
// double quotes.
QStringList planIdentifiers(const QString &name)
{
    static const QRegularExpression bare(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    QString quoted = name;
    QStringList out{u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"'};
    if (bare.match(name).hasMatch())
        out << name;
    return out;
}

// The alias of the one scan the plan outputs column `i` from as that very
// column of its table; empty when it outputs something else.
QString readOf(const StatementReads &reads, int i, const ColumnDescription &c, bool caseSensitive)
{
    if (i >= reads.outputs.size())
        return {};
    const QString &output = reads.outputs[i];
    const QString table = readsKey(c.baseSchema, c.baseTable, caseSensitive);
    for (auto a = reads.aliases.cbegin(); a != reads.aliases.cend(); ++a) {
        if (a.value() != table)
            continue;
        for (const QString &alias : planIdentifiers(a.key()))
            for (const QString &column : planIdentifiers(c.baseColumn))
                if (output == alias + u'.' + column)
                    return a.key();
    }
    return {};
}
} // namespace

void placeByReads(QList<ColumnDescription> &columns, const StatementReads &reads, bool caseSensitive)
{
    for (int i = 0; i < columns.size(); ++i) {
        ColumnDescription &c = columns[i];
        if (c.baseTable.isEmpty() || !c.readOnlyBecause.isEmpty())
            continue;
        int n = 0;
        if (c.baseSchema.isEmpty()) { // a driver that names no schema: the table's reads in any
            const QString table = readsKey(QString(), c.baseTable, caseSensitive);
            for (auto r = reads.reads.cbegin(); r != reads.reads.cend(); ++r)
                if (r.key().endsWith(table))
                    n += r.value();
        } else {
            n = reads.reads.value(readsKey(c.baseSchema, c.baseTable, caseSensitive));
        }
        if (!reads.known || n == 0)
            c.readOnlyBecause = unplacedColumnReason();
        else if (reads.derived)
            c.readOnlyBecause = derivedRowsReason();
        else if (n > 1 && (c.baseRead = readOf(reads, i, c, caseSensitive)).isEmpty())
            c.readOnlyBecause = tableReadTwiceReason(c.baseTable);
    }
}

} // namespace vettrel
