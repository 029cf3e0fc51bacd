#include "data_access/row_editor.h"
#include "data_access/decimal.h"
#include "data_access/refusals.h"
#include "data_access/fetched_rows.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/row_fill.h"
#include "data_access/row_writer.h"

namespace vettrel {

namespace {
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}
}

RowEditor::RowEditor(FetchedRows &rows) : rows_(rows) {}
RowEditor::~RowEditor() = default;

void RowEditor::beginEdit(int row)
{
    original_ = rows_.values(rows_.storeRow(row));
    values_ = original_;
}

void RowEditor::beginInsert(int at)
{
    values_ = QList<QVariant>(rows_.store().columnCount());
    original_.clear();
    given_ = QList<bool>(values_.size(), false);
    insertAt_ = at;
}

void RowEditor::end()
{
    values_.clear();
    original_.clear();
    given_.clear();
}

void RowEditor::clear()
{
    end();
    identity_.reset();
    if (beside_) {
        beside_->close();
        beside_.reset();
    }
}

void RowEditor::setValue(int field, const QVariant &value)
{
    values_[field] = value;
    if (field < given_.size())
        given_[field] = true;
}

int RowEditor::insertPosition(int visibleCount) const
{
    return insertAt_ < 0 || insertAt_ > visibleCount ? visibleCount : insertAt_;
}

RowWriter RowEditor::writer(Session &session, const QString &sqlTable, const QString &component)
{
    if (!identity_)
        identity_ = session.rowIdentity(sqlTable);
    const RowStore &store = rows_.store();
    QStringList columns;
    for (int i = 0; i < store.columnCount(); ++i) {
        const QString &base = rows_.columns()[i].baseColumn;
        const QString column = base.isEmpty() ? store.columnName(i) : base;
        // A driver that cuts a name at a dot (sqliteodbc: "i.j" as "j") makes
        // two fields name one column; writing either would hit the wrong one.
        if (columns.contains(column))
            throw sharedColumnError(component, column);
        columns << column;
    }
    QList<ColumnSpec> fields;
    for (int i = 0; i < store.columnCount(); ++i)
        fields.append({store.columnName(i), store.columnType(i), false}); // as the open settled them
    return RowWriter(writeSession(session, component), sqlTable, columns, *identity_, component, fields,
                     rows_.columns().mid(0, store.columnCount()));
}

// Where a half-read cursor would refuse the writes on its own session, a
// second session writes beside it.
Session &RowEditor::writeSession(Session &session, const QString &component)
{
    if (rows_.exhausted() || rows_.blocks(session))
        return session; // nothing half read: the rest was read before the write
    if (!beside_) {
        if (!session.writesBesideHalfReadResult())
            return session;
        beside_ = openTracedSession(component, session.connectionString(), session.mode(), std::nullopt);
    }
    return *beside_;
}

void RowEditor::postEdit(RowWriter &writer, const Session &session, int row)
{
    QList<int> changed;
    for (int i = 0; i < values_.size(); ++i)
        if (!sameValue(values_[i], original_[i]))
            changed << i;
    if (!changed.isEmpty()) {
        const int storeRow = rows_.storeRow(row);
        const QList<QVariant> written = valuesToWrite(session);
        const RowWriter::Written back = writer.update(changed, written, original_, rows_.rowId(storeRow));
        RowStore &store = rows_.store();
        if (back.values.isEmpty()) {
            for (int i : changed)
                store.setValue(storeRow, i, written[i]);
        } else {
            for (int i = 0; i < back.values.size(); ++i)
                store.setValue(storeRow, i, back.values[i]);
        }
        rows_.setRowId(storeRow, back.rowId);
    }
    end();
}

int RowEditor::postInsert(RowWriter &writer, const Session &session)
{
    QList<QVariant> written = valuesToWrite(session);
    const RowWriter::Written back = writer.insert(written, given_);
    const int at = insertPosition(rows_.visibleCount());
    if (!back.values.isEmpty())
        written = back.values;
    rows_.insert(at, written, back.rowId);
    values_.clear();
    return at;
}

void RowEditor::remove(RowWriter &writer, int row)
{
    const int storeRow = rows_.storeRow(row);
    writer.remove(rows_.values(storeRow), rows_.rowId(storeRow));
    rows_.remove(row);
}

QList<QVariant> RowEditor::valuesToWrite(const Session &session) const
{
    QList<QVariant> out = values_;
    if (!session.keepsDecimalDigitsAsGiven())
        return out;
    for (int i = 0; i < out.size(); ++i) {
        const int scale = rows_.columns()[i].scale;
        const QVariant &v = out[i];
        if (scale < 0 || v.isNull())
            continue;
        const bool isDouble = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
        if (!isDouble && v.typeId() != qMetaTypeId<Decimal>())
            continue;
        if (const auto d = decimalOf(v, -1))
            if (const auto r = d->rounded(scale))
                out[i] = isDouble ? QVariant(r->toDouble()) : QVariant::fromValue(*r);
    }
    return out;
}

} // namespace vettrel
