/*
 * Holds one row's typed values beside its old ones, settles which table and column each field is
 * written to, and carries the change to the database and back into FetchedRows. beginEdit or
 * beginInsert fills the buffers, setValue changes them, and postEdit or postInsert hands them to a
 * RowWriter made for the chosen table. place has to run before a post or a remove, which read the
 * tables and field map it settles. Stored values are changed, added or removed only after the
 * writer returns, so an exception before that leaves the typed values in place too.
 */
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
    // Two nulls count as equal whatever their types, and a null never equals a value, so clearing
    // a field that held 0 is a change to write.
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
    // Tells a field set to NULL on purpose from one never touched: both are null in values_, but
    // only the first is marked here, and the insert receives both lists.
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
    placed_ = false;
    tables_.clear();
    fieldTable_.clear();
    readOnlyReasons_.clear();
    // writeSession opens this session at most once per open and later writes reuse it, so it lives
    // until this point.
    if (beside_) {
        beside_->close();
        beside_.reset();
    }
}

void RowEditor::setValue(int field, const QVariant &value)
{
    values_[field] = value;
    // given_ gets its size from beginInsert and is empty after end(), so the bound keeps an edit
    // of an existing row from indexing an empty list.
    if (field < given_.size())
        given_[field] = true;
}

int RowEditor::insertPosition(int visibleCount) const
{
    // With 5 visible rows, 2 stays 2, while -1 and 9 both become 5, the end. The upper check
    // matters because the count may have shrunk since beginInsert stored the index.
    return insertAt_ < 0 || insertAt_ > visibleCount ? visibleCount : insertAt_;
}

void RowEditor::place(Session &session, const QString &wholeTable, const QString &component)
{
    if (placed_)
        return;
    const RowStore &store = rows_.store();
    // Starts over because an earlier call may have thrown midway, leaving placed_ false and
    // tables_ partly filled.
    tables_.clear();
    fieldTable_ = QList<int>(store.columnCount(), -1);
    readOnlyReasons_ = QStringList(store.columnCount());
    if (wholeTable.isEmpty()) {
        placeQueryFields(session);
        placed_ = true;
        return;
    }
    // An identity handed in through setIdentity, or kept from an attempt that threw later, spares
    // the catalog lookup.
    if (!identity_)
        identity_ = session.rowIdentity(wholeTable);
    Table table{wholeTable, wholeTable, *identity_, {}};
    for (int i = 0; i < store.columnCount(); ++i) {
        const QString &base = rows_.columns()[i].baseColumn;
        const QString column = base.isEmpty() ? store.columnName(i) : base;
        // A driver that cuts a name at a dot (sqliteodbc: "i.j" as "j") makes
        // two fields name one column; writing either would hit the wrong one.
        if (table.columns.contains(column))
            throw sharedColumnError(component, column);
        table.columns << column;
        fieldTable_[i] = 0;
    }
    tables_.push_back(std::move(table));
    placed_ = true;
}

// Each field to the table and column the engine names for it; a table
// whose key the fields do not hold, or that the plan cannot place, none.
void RowEditor::placeQueryFields(Session &session)
{
    const RowStore &store = rows_.store();
    const Qt::CaseSensitivity byCase = session.namesCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QStringList tableKeys;
    for (int i = 0; i < store.columnCount(); ++i) {
        const ColumnDescription &c = rows_.columns()[i];
        if (c.baseTable.isEmpty() || c.baseColumn.isEmpty()) {
            readOnlyReasons_[i] = computedColumnReason();
            continue;
        }
        if (!c.readOnlyBecause.isEmpty()) {
            readOnlyReasons_[i] = c.readOnlyBecause;
            continue;
        }
        // A table the query reads twice (a self-join) is two tables here, one per read.
        const QString named = c.baseSchema + u'\n' + c.baseTable;
        // Where case is ignored, Orders and ORDERS share one key; baseRead is added after the
        // folding and so is compared exactly. The line breaks keep schema "a" with table "bc"
        // apart from "ab" with "c".
        const QString key = (byCase == Qt::CaseSensitive ? named : named.toLower()) + u'\n' + c.baseRead;
        qsizetype t = tableKeys.indexOf(key);
        if (t < 0) {
            // Each part is one identifier: a dot or quote inside a name stays in it.
            const QString sql = (c.baseSchema.isEmpty() ? QString() : session.quoteColumnName(c.baseSchema) + u'.')
                + session.quoteColumnName(c.baseTable);
            tableKeys << key;
            const QString name = c.baseRead.isEmpty() ? c.baseTable : c.baseTable + QStringLiteral(" AS ") + c.baseRead;
            // Grows in step with tableKeys, so one index serves both. The column list has a slot
            // per field, empty until a field claims it.
            tables_.push_back({sql, name, {}, QStringList(store.columnCount())});
            t = tableKeys.size() - 1;
        }
        Table &table = tables_[std::size_t(t)];
        // A repeated column only makes the later field read-only here, whereas place refuses a
        // table read whole outright.
        if (table.columns.contains(c.baseColumn, byCase)) {
            readOnlyReasons_[i] = repeatedColumnReason(c.baseColumn);
            continue;
        }
        table.columns[i] = c.baseColumn;
        fieldTable_[i] = int(t);
    }
    // A second pass, since a key column may come after the other fields of its table. If Orders
    // has the key Id and Line and the query shows only Id and Qty, both fields turn read-only with
    // the missing key as their reason.
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        Table &table = tables_[t];
        table.identity = session.rowIdentity(table.sql);
        table.identity.rowId.clear(); // a query reads no row identity alongside
        bool keyed = !table.identity.key.isEmpty();
        for (const QString &k : std::as_const(table.identity.key))
            keyed = keyed && table.columns.contains(k, byCase);
        if (keyed)
            continue;
        const QString why = table.identity.key.isEmpty() ? keylessTableReason(table.name)
                                                         : missingKeyReason(table.name, table.identity.key);
        for (int i = 0; i < fieldTable_.size(); ++i)
            if (fieldTable_[i] == int(t)) {
                fieldTable_[i] = -1;
                readOnlyReasons_[i] = why;
            }
        // The empty list marks the table as not writable, and singleTable skips it. The entry
        // itself stays, because erasing it would shift the indexes fieldTable_ holds for later
        // tables.
        table.columns.clear();
    }
}

QString RowEditor::readOnlyReason(int field) const
{
    // Also empty for a field out of range and before place has run, so an empty answer means
    // writable only once the fields are placed.
    return field >= 0 && field < readOnlyReasons_.size() ? readOnlyReasons_[field] : QString();
}

int RowEditor::firstWritable() const
{
    for (int i = 0; i < fieldTable_.size(); ++i)
        if (fieldTable_[i] >= 0)
            return i;
    return -1;
}

RowWriter RowEditor::writer(Session &session, const Table &table, const QString &component)
{
    const RowStore &store = rows_.store();
    QList<ColumnSpec> fields;
    for (int i = 0; i < store.columnCount(); ++i)
        fields.append({store.columnName(i), store.columnType(i), false}); // as the open settled them
    return RowWriter(writeSession(session, component), table.sql, table.columns, table.identity, component, fields,
                     rows_.columns().mid(0, store.columnCount()));
}

const RowEditor::Table &RowEditor::singleTable(const QString &component, bool inserting) const
{
    // A join of Orders and Customers where only Orders has its key among the fields yields Orders;
    // with both writable, or neither, the insert or delete is refused.
    const Table *only = nullptr;
    for (const Table &t : tables_) {
        if (t.columns.isEmpty())
            continue;
        if (only)
            throw noSingleTableError(component, inserting);
        only = &t;
    }
    if (!only)
        throw noSingleTableError(component, inserting);
    return *only;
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

void RowEditor::postEdit(Session &session, int row, const QString &component)
{
    QList<int> changed;
    // Both stay -1 until a changed field is met. If fields 0 and 1 belong to table 0 and field 2
    // to table 1, changing field 1 alone collects {1}, while changing 1 and 2 throws at field 2
    // and names both.
    int table = -1, first = -1;
    const RowStore &store = rows_.store();
    for (int i = 0; i < values_.size(); ++i) {
        if (sameValue(values_[i], original_[i]))
            continue;
        if (fieldTable_[i] < 0)
            throw readOnlyFieldError(component, store.columnName(i), readOnlyReasons_[i]);
        if (table >= 0 && fieldTable_[i] != table)
            throw twoTablesError(component, store.columnName(first), store.columnName(i));
        table = fieldTable_[i];
        first = first < 0 ? i : first;
        changed << i;
    }
    if (!changed.isEmpty()) {
        const Table &into = tables_[std::size_t(table)];
        RowWriter w = writer(session, into, component);
        const int storeRow = rows_.storeRow(row);
        // Kept in a variable because the same rounded values go into the store below when the
        // writer hands none back.
        const QList<QVariant> written = valuesToWrite(session);
        const RowWriter::Written back = w.update(changed, written, original_, rows_.rowId(storeRow));
        RowStore &rows = rows_.store();
        // Values handed back replace all fields of this table, unchanged ones included, so what
        // the database itself altered shows up. Without them only the changed fields are stored,
        // as sent and not as typed.
        for (int i = 0; i < values_.size(); ++i) {
            if (into.columns[i].isEmpty())
                continue; // another table's field: this write did not read it
            if (!back.values.isEmpty())
                rows.setValue(storeRow, i, back.values[i]);
            else if (changed.contains(i))
                rows.setValue(storeRow, i, written[i]);
        }
        // The next update or remove of this row passes the stored id to the writer, so it has to
        // be the one this write returned.
        rows_.setRowId(storeRow, back.rowId);
    }
    end();
}

int RowEditor::postInsert(Session &session, const QString &component)
{
    const Table &into = singleTable(component, true);
    // A value typed into a field that has no column in the target table is refused, not silently
    // dropped; a null there passes.
    for (int i = 0; i < values_.size(); ++i)
        if (into.columns[i].isEmpty() && !values_[i].isNull())
            throw readOnlyFieldError(component, rows_.store().columnName(i), readOnlyReasons_[i]);
    RowWriter w = writer(session, into, component);
    QList<QVariant> written = valuesToWrite(session);
    const RowWriter::Written back = w.insert(written, given_);
    const int at = insertPosition(rows_.visibleCount());
    // Fields outside the table keep their nulls; the others take what the database returned, such
    // as a default it filled in.
    if (!back.values.isEmpty())
        for (int i = 0; i < written.size(); ++i)
            if (!into.columns[i].isEmpty())
                written[i] = back.values[i];
    rows_.insert(at, written, back.rowId);
    values_.clear();
    return at;
}

void RowEditor::remove(Session &session, int row, const QString &component)
{
    RowWriter w = writer(session, singleTable(component, false), component);
    const int storeRow = rows_.storeRow(row);
    // The database goes first: if this throws, the row stays among the fetched ones. The writer
    // takes the store's index, while the removal below takes the visible one.
    w.remove(rows_.values(storeRow), rows_.rowId(storeRow));
    rows_.remove(row);
}

QList<QVariant> RowEditor::valuesToWrite(const Session &session) const
{
    QList<QVariant> out = values_;
    if (!session.keepsDecimalDigitsAsGiven())
        return out;
    // Only doubles, floats and Decimals in a column with a declared scale are touched. With scale
    // 2, 1.234 goes out as 1.23; nulls, texts and whole numbers pass through.
    for (int i = 0; i < out.size(); ++i) {
        const int scale = rows_.columns()[i].scale;
        const QVariant &v = out[i];
        if (scale < 0 || v.isNull())
            continue;
        const bool isDouble = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
        if (!isDouble && v.typeId() != qMetaTypeId<Decimal>())
            continue;
        // When no decimal can be made of the value, or the rounding yields none, it goes out as
        // typed.
        if (const auto d = decimalOf(v, -1))
            if (const auto r = d->rounded(scale))
                out[i] = isDouble ? QVariant(r->toDouble()) : QVariant::fromValue(*r);
    }
    return out;
}

} // namespace vettrel
