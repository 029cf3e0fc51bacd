/*
 * Supplies what a session does when its engine brings nothing of its own: values are made ready
 * for binding, and the catalog is listed through Qt's driver. The listings reach the connection
 * through the virtual database(), so a session that throws there once closed refuses them too. The
 * free functions at the end recognise a text with nothing to run and build its refusal.
 */
#include "data_access/providers/session.h"
#include "data_access/decimal.h"
#include "data_access/precise_time.h"
#include "data_access/providers/statement_reads.h"

namespace vettrel {

QVariant Session::bindable(const QVariant &v) const
{
    // A null decimal becomes a null of text type, matching the text a decimal is otherwise bound
    // as.
    if (v.typeId() == qMetaTypeId<Decimal>())
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.value<Decimal>().toString());
    if (v.typeId() == qMetaTypeId<PreciseTime>())
        return v.value<PreciseTime>().text;
    // A value holding a null text or blob is an empty one: Qt's drivers would bind it as NULL.
    if (!v.isNull() && v.typeId() == QMetaType::QString && v.toString().isNull())
        return QStringLiteral("");
    if (!v.isNull() && v.typeId() == QMetaType::QByteArray && v.toByteArray().isNull())
        return QByteArray("", 0);
    return v;
}

void Session::resolveBaseTables(QList<ColumnDescription> &columns, const CursorRequest &) const
{
    placeByReads(columns, StatementReads{}, false);
}

QList<CatalogTable> Session::catalogTables() const
{
    QList<CatalogTable> out;
    const QSqlDatabase db = database();
    for (const QString &name : db.tables(QSql::Tables))
        out.append({{}, name, false, {}});
    for (const QString &name : db.tables(QSql::Views))
        out.append({{}, name, true, QStringLiteral("представление: пишет ли в него движок, его каталог через драйвер не говорит")});
    return out;
}

QList<CatalogColumn> Session::catalogColumns(const CatalogTable &table) const
{
    QList<CatalogColumn> out;
    const QSqlRecord record = database().record(table.name);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        // Only a column the driver reports as required is not nullable; an unknown status counts
        // as nullable.
        out.append({f.name(), QString::fromLatin1(f.metaType().name()), f.requiredStatus() != QSqlField::Required});
    }
    return out;
}

QString Session::catalogTableName(const CatalogTable &table) const
{
    // Quoted as one identifier, so a dot inside the name does not split it as quoteTableName
    // would.
    const QString name = quoteColumnName(table.name);
    return table.schema.isEmpty() ? name : quoteColumnName(table.schema) + u'.' + name;
}

EOleException noStatementFailure(const QString &source)
{
    return EOleException(QStringLiteral("В тексте команды нет ни одного оператора."), source);
}

bool holdsNoStatement(QStringView text)
{
    // Each branch moves i itself. An empty text passes the loop and counts as holding no
    // statement.
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u';' || c.isSpace()) {
            ++i;
        } else if (c == u'-' && next == u'-') {
            while (i < text.size() && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = text.indexOf(u"*/", i + 2);
            i = close < 0 ? text.size() : close + 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace vettrel
