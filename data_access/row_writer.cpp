#include "data_access/row_writer.h"
#include "data_access/command_runner.h"
#include "data_access/errors.h"
#include "data_access/providers/row_cursor.h"
#include "data_access/refusals.h"
#include "data_access/statement_trace.h"
#include "data_access/write_guard.h"
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace vettrel {

namespace {
[[noreturn]] void throwDriverError(const QSqlError &error, const QString &componentName)
{
    throw EOleException(driverText(error), componentName, error.nativeErrorCode());
}

} // namespace

RowWriter::RowWriter(Session &session, const QString &sqlTable, QStringList columns, const RowIdentity &identity,
                     const QString &componentName, QList<ColumnSpec> fields, QList<ColumnDescription> described)
    : session_(session), sqlTable_(sqlTable), columns_(std::move(columns)), returning_(identity.returning),
      name_(componentName), fields_(std::move(fields)), described_(std::move(described))
{
    view_ = identity.view && session.totalChanges() >= 0;
    const Qt::CaseSensitivity byCase = session.namesCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const QString &k : identity.key) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < columns_.size() && found < 0; ++i)
            if (!columns_[i].isEmpty() && columns_[i].compare(k, byCase) == 0)
                found = i;
        if (found < 0) {
            key_.clear(); // a key column the rows lack: the key tells nothing
            break;
        }
        key_.append(int(found));
    }
    if (key_.isEmpty()) {
        rowIdColumn_ = identity.rowId;
        rowIdSql_ = identity.rowIdSql.isEmpty() ? session.quoteColumnName(identity.rowId) : identity.rowIdSql;
        rowIdMoves_ = identity.rowIdMoves && identity.rowIdSql.isEmpty();
    }
}

QString RowWriter::column(int i) const
{
    // Not the driver's escapeIdentifier: it splits at dots and passes a name
    // that starts and ends with a quote as it is, so that name would be SQL.
    return session_.quoteColumnName(columns_[i]);
}

QList<int> RowWriter::stillToHold(const QList<int> &changed) const
{
    // A key's changed columns: a value another connection wrote meanwhile is
    // refused, not silently overwritten. A row found by its identity, or by
    // nothing, all of them: a row inserted after this one was deleted
    // elsewhere may have taken the identity.
    if (!key_.isEmpty())
        return changed;
    return ownFields();
}

QList<int> RowWriter::ownFields() const
{
    QList<int> all;
    for (int i = 0; i < columns_.size(); ++i)
        if (!columns_[i].isEmpty())
            all << i;
    return all;
}

QString RowWriter::where(const QList<QVariant> &original, const QVariant &rowId, QVariantList &binds,
                         const QList<int> &compared) const
{
    QStringList parts;
    QList<int> by = key_;
    if (by.isEmpty() && rowId.isValid() && !rowIdColumn_.isEmpty()) {
        parts << rowIdSql_ + QStringLiteral(" = ?");
        binds << rowId;
    }
    for (int i : compared)
        if (!by.contains(i))
            by.append(i);
    for (int i : by) {
        if (original[i].isNull()) {
            parts << column(i) + QStringLiteral(" IS NULL");
        } else {
            parts << column(i) + QStringLiteral(" = ?");
            binds << session_.bindable(original[i]);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

RowWriter::Check RowWriter::check(const QList<QVariant> &original, const QVariant &rowId,
                                  const QList<int> &changed) const
{
    Check out;
    out.original = &original;
    out.columns = stillToHold(changed);
    if (view_)
        out.viewRows = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                           .arg(sqlTable_, where(original, rowId, out.viewBinds, out.columns));
    // A view read with a row identity reads it as NULL: no row is found by it.
    const bool located = !key_.isEmpty() || (!rowId.isNull() && !rowIdColumn_.isEmpty());
    const auto lock = session_.rowLockClause();
    if (!located || !lock) {
        out.compareInSql = true; // the statement's WHERE compares them, as the engine does
        return out;
    }
    out.locate = where(original, rowId, out.binds, {}) + *lock;
    return out;
}

namespace {
// The same value as read: NaN is itself here, not in SQL.
bool sameAsRead(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    // QVariant can find numbers of different types equal, so the types are compared as well.
    return a.typeId() == b.typeId() && a == b;
}
} // namespace

bool RowWriter::stillAsRead(const Check &check)
{
    if (check.compareInSql || check.columns.isEmpty())
        return true;
    const QString sql = session_.nativeSql(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(readColumns(), sqlTable_, check.locate));
    StatementTrace trace(session_, name_, sql, TraceKind::RowCheck, positionalValues(check.binds));
    auto fail = [&](const QString &text, const QString &code) { throw EOleException(trace.fail(text), name_, code); };
    auto q = std::make_shared<QSqlQuery>(session_.newQuery(true, false));
    if (!q->prepare(sql))
        fail(driverText(q->lastError()), q->lastError().nativeErrorCode());
    for (const QVariant &v : check.binds)
        q->addBindValue(v);
    if (!session_.runWaiting(*q, [&] { return q->exec(); }, Session::Wait::Execute))
        fail(driverText(q->lastError()), q->lastError().nativeErrorCode());
    Written now;
    QString failure;
    const int n = readRows(q, now, failure);
    q->finish();
    if (n < 0)
        fail(failure, {});
    trace.end(n);
    if (n > 1)
        throw ambiguousRowError(name_);
    if (n == 0)
        return false;
    for (int i : check.columns)
        if (!sameAsRead(now.values[i], (*check.original)[i]))
            return false;
    return true;
}

QString RowWriter::readColumns() const
{
    QStringList names;
    for (int i = 0; i < columns_.size(); ++i)
        names << (columns_[i].isEmpty() ? QStringLiteral("NULL") : column(i)); // a field of another table
    if (!rowIdColumn_.isEmpty())
        names << rowIdSql_;
    return names.join(u", ");
}

QString RowWriter::returning() const
{
    if (!returning_)
        return {};
    return QStringLiteral(" RETURNING ") + readColumns();
}

// Returns the number of rows read and leaves the last one in `back`, which stays untouched when
// there is none. A failure after at least one row gives -1; a failure before the first counts as 0
// rows.
int RowWriter::readRows(const std::shared_ptr<QSqlQuery> &q, Written &back, QString &failure)
{
    RowStore store;
    store.reset(fields_);
    std::vector<QVariant> rowIds;
    RowFill fill(store, described_, rowIdColumn_.isEmpty() ? nullptr : &rowIds);
    const std::unique_ptr<RowCursor> cursor = session_.openCursor(q);
    RowCursor::Step step;
    while ((step = cursor->readRow(fill)) == RowCursor::Row) {
    }
    const int n = store.rowCount();
    if (step == RowCursor::Failed) {
        failure = cursor->failureText();
        // psqlODBC reports an empty RETURNING set as an invalid cursor state.
        return n > 0 ? -1 : 0;
    }
    if (n > 0) {
        back.values.clear();
        for (int i = 0; i < store.columnCount(); ++i)
            back.values << store.value(n - 1, i);
        back.rowId = rowIds.empty() ? QVariant() : rowIds.back();
    }
    return n;
}

int RowWriter::run(const QString &sql, const QVariantList &binds, Written *back, WriteGuard *guard)
{
    StatementTrace trace(session_, name_, sql, TraceKind::RowWrite, positionalValues(binds));
    auto fail = [&](const QString &text, const QString &code) {
        const QString failure = trace.fail(text);
        // Undone while the statement lives: PostgreSQL refuses to free it
        // inside a transaction the failure aborted.
        if (guard)
            guard->undo();
        throw EOleException(failure, name_, code);
    };
    // Rows handed back are read by the session's own cursor, which needs
    // the whole result (PostgreSQL's), as the open's was.
    const bool handsBack = back && returning_;
    auto q = std::make_shared<QSqlQuery>(session_.newQuery(true, !handsBack));
    if (!q->prepare(session_.nativeSql(sql)))
        fail(driverText(q->lastError()), q->lastError().nativeErrorCode());
    for (const QVariant &v : binds)
        q->addBindValue(v);
    if (!session_.runWaiting(*q, [&] { return q->exec(); }, Session::Wait::Execute))
        fail(driverText(q->lastError()), q->lastError().nativeErrorCode());
    if (!handsBack) {
        const int n = q->numRowsAffected();
        trace.end(n);
        q->finish();
        return n;
    }
    QString failure;
    const int n = readRows(q, *back, failure);
    if (n < 0)
        fail(failure, q->lastError().nativeErrorCode());
    trace.end(n);
    q->finish();
    return n;
}

void RowWriter::requireBegun(const WriteGuard &guard) const
{
    QSqlError error;
    if (!guard.begun(error))
        throwDriverError(error, name_);
}

int RowWriter::runOnOneRow(const QString &sql, const QVariantList &binds, Written *back, const Check &check)
{
    WriteGuard guard(session_, name_);
    requireBegun(guard);
    if (!stillAsRead(check)) {
        guard.undo();
        throw lostRowError(name_);
    }
    int viewRows = -1;
    if (!check.viewRows.isEmpty()) {
        QSqlQuery q = session_.newQuery(false, true);
        if (!q.prepare(session_.nativeSql(check.viewRows)))
            throwDriverError(q.lastError(), name_);
        for (const QVariant &v : check.viewBinds)
            q.addBindValue(v);
        const TraceFor who(name_);
        if (!execTraced(session_, q, TraceKind::RowCheck) || !q.next())
            throwDriverError(q.lastError(), name_);
        viewRows = q.value(0).toInt();
    }
    const qint64 before = session_.totalChanges();
    int n = run(sql, binds, back, &guard);
    // A view's INSTEAD OF trigger wrote, once for each row of the view found.
    if (n == 0 && viewRows >= 0 && session_.totalChanges() > before)
        n = viewRows;
    if (n != 1) {
        guard.undo();
        if (n == 0)
            throw lostRowError(name_);
        throw ambiguousRowError(name_);
    }
    QSqlError error;
    if (!guard.keep(error))
        throwDriverError(error, name_);
    return n;
}

void RowWriter::readBack(const QList<QVariant> &given, const QVariant &givenRowId, bool inserting, Written &back)
{
    // Read again after the statement, whatever RETURNING handed back: an
    // AFTER trigger may have changed the row since (its key, its ctid).
    const QList<QVariant> &values = back.values.isEmpty() ? given : back.values;
    const QVariant rowId = back.rowId.isValid() ? back.rowId : givenRowId;
    const TraceFor who(name_); // the engine's lookup of the inserted row
    QStringList parts;
    QVariantList binds;
    bool byKey = !key_.isEmpty();
    for (int i : key_)
        byKey = byKey && !values[i].isNull();
    if (byKey) {
        for (int i : key_) {
            parts << column(i) + QStringLiteral(" = ?");
            binds << session_.bindable(values[i]);
        }
    } else if (rowId.isValid() && !rowId.isNull() && !rowIdColumn_.isEmpty() && rowIdMoves_) {
        // The row's latest version: a trigger's update moved it on.
        parts << rowIdSql_ + QStringLiteral(" = currtid2(?, CAST(? AS tid))");
        binds << sqlTable_ << rowId;
    } else if (rowId.isValid() && !rowId.isNull() && !rowIdColumn_.isEmpty()) {
        parts << rowIdSql_ + QStringLiteral(" = ?");
        binds << rowId;
    } else if (!back.values.isEmpty()) {
        return; // found by nothing but the values RETURNING handed back
    } else if (const auto inserted = inserting ? session_.lastInsertedRow() : std::nullopt) {
        parts << session_.quoteColumnName(inserted->column) + QStringLiteral(" = ?");
        binds << inserted->value;
    } else if (inserting) {
        // A new row whose key the database made: the one row holding every
        // value given is it; with another such row nothing is read back.
        for (int i : ownFields()) {
            if (values[i].isNull())
                continue;
            parts << column(i) + QStringLiteral(" = ?");
            binds << session_.bindable(values[i]);
        }
        if (parts.isEmpty())
            return;
    } else {
        return;
    }
    const QString sql = session_.nativeSql(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(readColumns(), sqlTable_, parts.join(u" AND ")));
    StatementTrace trace(session_, name_, sql, TraceKind::ReadBack, positionalValues(binds));
    auto q = std::make_shared<QSqlQuery>(session_.newQuery(true, false));
    const bool prepared = q->prepare(sql);
    for (const QVariant &v : binds)
        q->addBindValue(v);
    if (!prepared || !session_.runWaiting(*q, [&] { return q->exec(); }, Session::Wait::Execute)) {
        trace.fail(driverText(q->lastError()));
        return;
    }
    Written row;
    QString failure;
    const int n = readRows(q, row, failure);
    if (n == 1)
        back = row; // with another row holding the same values, nothing is read back
    if (n < 0)
        trace.fail(failure);
    else
        trace.end(n);
    q->finish();
}

// `changed` must not be empty, or SET would have no terms. With key a and changed column b, and
// the comparison left to SQL, this gives SET b = ? WHERE a = ? AND b = ?, bound to the new b, the
// old a and the old b.
RowWriter::Written RowWriter::update(const QList<int> &changed, const QList<QVariant> &values,
                                     const QList<QVariant> &original, const QVariant &rowId)
{
    QStringList sets;
    QVariantList binds;
    for (int i : changed) {
        sets << column(i) + QStringLiteral(" = ?");
        binds << session_.bindable(values[i]);
    }
    const Check held = check(original, rowId, changed);
    // where() adds its binds while the text is being put together, after those of SET, which
    // matches the order of the marks. This arg() fills all its places in one pass, so a %2 inside
    // a quoted name is left as it is.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(sqlTable_, sets.join(u", "),
                                 where(original, rowId, binds, held.compareInSql ? held.columns : QList<int>()))
        + returning();
    Written back;
    runOnOneRow(sql, binds, &back, held);
    readBack(values, rowId, false, back);
    return back;
}

void RowWriter::remove(const QList<QVariant> &original, const QVariant &rowId)
{
    QVariantList binds;
    // No column counts as changed, so with a key the row is deleted by key alone, while without
    // one all its original values are compared.
    const Check held = check(original, rowId, {});
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(sqlTable_, where(original, rowId, binds, held.compareInSql ? held.columns : QList<int>()));
    runOnOneRow(sql, binds, nullptr, held);
}

RowWriter::Written RowWriter::insert(const QList<QVariant> &values, const QList<bool> &given)
{
    QStringList names, marks;
    QVariantList binds;
    for (int i : ownFields()) {
        if (!given.value(i) && values[i].isNull())
            continue; // never written: the column's default applies
        names << column(i);
        marks << QStringLiteral("?");
        binds << session_.bindable(values[i]);
    }
    const QString sql = (names.isEmpty()
                             ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(sqlTable_)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(sqlTable_, names.join(u", "), marks.join(u", ")))
        + returning();
    // In the user's transaction a refused insert must leave it usable:
    // PostgreSQL aborts the whole transaction on a failed statement.
    WriteGuard guard(session_, name_);
    requireBegun(guard);
    Written back;
    run(sql, binds, &back, &guard);
    readBack(values, QVariant(), true, back);
    QSqlError error;
    if (!guard.keep(error))
        throwDriverError(error, name_);
    return back;
}

} // namespace vettrel
