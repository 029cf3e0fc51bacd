#include "data_access/row_writer.h"
#include "data_access/command_runner.h"
#include "data_access/decimal.h"
#include "data_access/errors.h"
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>

namespace {
QVariant bindable(const QVariant &v)
{
    // Exact decimals go as text so that no digit is lost on the way.
    if (v.typeId() == qMetaTypeId<Decimal>())
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.value<Decimal>().toString());
    return v;
}
}

void refuseLostRow(const QString &componentName)
{
    throw EOleException(
        QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."),
        componentName);
}

RowWriter::RowWriter(Session &session, const QString &plainTable, const QString &sqlTable, QStringList columns,
                     const QString &componentName)
    : session_(session), sqlTable_(sqlTable), columns_(std::move(columns)), name_(componentName)
{
    const QSqlIndex pk = session_.database().primaryIndex(session_.quoteTableName(plainTable));
    for (int k = 0; k < pk.count(); ++k) {
        int found = -1;
        for (int i = 0; i < columns_.size(); ++i)
            if (columns_[i].compare(pk.fieldName(k), Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0) {
            key_.clear(); // a key column the rows lack: fall back on all values
            break;
        }
        key_.append(found);
    }
}

QString RowWriter::column(int i) const
{
    // Not the driver's escapeIdentifier: it splits at dots and passes a name
    // that starts and ends with a quote as it is, so that name would be SQL.
    return session_.quoteColumnName(columns_[i]);
}

QString RowWriter::where(const QList<QVariant> &original, QVariantList &binds, const QList<int> &alsoBy) const
{
    QList<int> by = key_;
    if (by.isEmpty()) {
        for (int i = 0; i < columns_.size(); ++i)
            by.append(i);
    } else {
        for (int i : alsoBy)
            if (!by.contains(i))
                by.append(i);
    }
    QStringList parts;
    for (int i : by) {
        if (original[i].isNull()) {
            parts << column(i) + QStringLiteral(" IS NULL");
        } else {
            parts << column(i) + QStringLiteral(" = ?");
            binds << bindable(original[i]);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

int RowWriter::run(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = session_.newQuery(true, true);
    if (!q.prepare(sql))
        throw EOleException(driverText(q.lastError()), name_, q.lastError().nativeErrorCode());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw EOleException(driverText(q.lastError()), name_, q.lastError().nativeErrorCode());
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

int RowWriter::update(const QList<int> &changed, const QList<QVariant> &values, const QList<QVariant> &original)
{
    QStringList sets;
    QVariantList binds;
    for (int i : changed) {
        sets << column(i) + QStringLiteral(" = ?");
        binds << bindable(values[i]);
    }
    // The changed columns must still hold what was read: a value another
    // connection wrote meanwhile is refused, not silently overwritten.
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(sqlTable_, sets.join(u", "), where(original, binds, changed));
    return run(sql, binds);
}

int RowWriter::remove(const QList<QVariant> &original)
{
    QVariantList binds;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(sqlTable_, where(original, binds));
    return run(sql, binds);
}

void RowWriter::insert(const QList<QVariant> &values)
{
    QStringList names, marks;
    QVariantList binds;
    for (int i = 0; i < columns_.size(); ++i) {
        if (values[i].isNull())
            continue; // the column's default applies
        names << column(i);
        marks << QStringLiteral("?");
        binds << bindable(values[i]);
    }
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sqlTable_)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(sqlTable_, names.join(u", "), marks.join(u", "));
    run(sql, binds);
}
