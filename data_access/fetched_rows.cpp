/*
 * Reads the rows of one result into a store, batch by batch, and tracks which of them are shown.
 * describe() sets the columns first, then startReading() hands over the cursor that fetch() draws
 * from until the end or a failure. Stored rows keep their index: deleted_ has an entry for each,
 * and visible_ lists, in display order, the store rows to show. Methods therefore take either a
 * visible index or a store index, and the two must not be mixed.
 */
#include "data_access/fetched_rows.h"
#include "data_access/errors.h"
#include "data_access/providers/row_cursor.h"

namespace vettrel {

namespace {
FieldKind kindOf(TFieldType t)
{
    switch (t) {
    case ftInteger: case ftLargeint: return FieldKind::Integer;
    case ftFloat: return FieldKind::Real;
    case ftBCD: return FieldKind::Decimal;
    case ftBoolean: return FieldKind::Boolean;
    case ftDate: return FieldKind::Date;
    case ftTime: return FieldKind::Time;
    case ftDateTime: return FieldKind::DateTime;
    case ftBlob: return FieldKind::Blob;
    case ftWideString: return FieldKind::Text;
    default: return FieldKind::Other;
    }
}
}

FetchedRows::FetchedRows() = default;
FetchedRows::~FetchedRows() = default;

void FetchedRows::describe(QList<ColumnDescription> columns, bool rowIdAlongside, Session::CursorRequest statement)
{
    columns_ = std::move(columns);
    statement_ = std::move(statement);
    resolved_ = false;
    withRowIds_ = rowIdAlongside;
    // The row identity is described as the last column; dropping it here keeps it out of the
    // store, so three described columns give two fields.
    if (withRowIds_ && !columns_.isEmpty())
        columns_.removeLast();
    QList<ColumnSpec> specs;
    for (const ColumnDescription &c : std::as_const(columns_))
        specs.append({c.name, c.type, c.typeFromData});
    store_.reset(specs);
}

void FetchedRows::startReading(std::shared_ptr<QSqlQuery> result, std::unique_ptr<RowCursor> cursor,
                               StatementTrace trace, RowFilter filter)
{
    result_ = std::move(result);
    cursor_ = std::move(cursor);
    trace_ = std::move(trace);
    filter_ = std::move(filter);
    exhausted_ = false;
    cutShort_ = false;
}

void FetchedRows::clear()
{
    readDone();
    cutShort_ = false;
    trace_ = StatementTrace();
    withRowIds_ = false;
    rowIds_.clear();
    store_.clear();
    columns_.clear();
    statement_ = {};
    resolved_ = false;
    visible_.clear();
    deleted_.clear();
    filter_ = RowFilter();
}

void FetchedRows::fetch(qsizetype limit, const QString &component)
{
    if (exhausted_)
        return;
    if (!trace_.isOpen()) // cancelled earlier: the rest is read under a trace of its own
        trace_ = trace_.again();
    trace_.resume();
    try {
        RowFill fill(store_, columns_, withRowIds_ ? &rowIds_ : nullptr);
        // A negative limit reads to the end. With a limit of 256, a result of exactly 256 rows is
        // not yet exhausted after the first call; the second finds the end without adding a row.
        for (qsizetype n = 0; limit < 0 || n < limit; ++n) {
            const RowCursor::Step step = cursor_->readRow(fill);
            if (step != RowCursor::Row) {
                // Copied first, because readDone() destroys the cursor that holds them.
                const QString text = cursor_->failureText(), code = cursor_->failureCode();
                readDone();
                if (step == RowCursor::Failed) {
                    cutShort_ = true;
                    throw EOleException(trace_.fail(text), component, code);
                }
                break;
            }
            // Entered in the lists before the trace is told, so an exception from the trace leaves
            // them in step with the store.
            rowArrived(store_.rowCount() - 1);
            trace_.rows(store_.rowCount());
        }
    } catch (...) {
        trace_.failCurrent();
        throw;
    }
    if (exhausted_)
        trace_.end(store_.rowCount());
    else
        trace_.pause(store_.rowCount());
}

void FetchedRows::resolveBaseTables(const Session &session)
{
    if (resolved_)
        return;
    session.resolveBaseTables(columns_, statement_);
    // Set only after success, so a lookup that throws is tried again.
    resolved_ = true;
}

bool FetchedRows::blocks(const Session &session) const
{
    return !exhausted_ && session.halfReadResultBlocks() && !(cursor_ && cursor_->leavesSessionFree());
}

void FetchedRows::readDone()
{
    exhausted_ = true;
    cursor_.reset();
    // The query may have other owners, so dropping this reference alone need not end it; finish()
    // does.
    if (result_)
        result_->finish();
    result_.reset();
}

void FetchedRows::rowArrived(int storeRow)
{
    // Rows that fail the filter get an entry too, since deleted_ is indexed by store row.
    deleted_.push_back(false);
    if (filter_.isEmpty() || filter_.matches(store_, storeRow))
        visible_.push_back(storeRow);
}

QVariant FetchedRows::value(int visibleRow, int field) const
{
    if (visibleRow < 0 || visibleRow >= visibleCount() || field < 0 || field >= store_.columnCount())
        return QVariant();
    return store_.value(storeRow(visibleRow), field);
}

CellPreview FetchedRows::preview(int visibleRow, int field, qsizetype maxChars) const
{
    if (visibleRow < 0 || visibleRow >= visibleCount() || field < 0 || field >= store_.columnCount())
        return {};
    const int row = storeRow(visibleRow);
    const TFieldType type = store_.columnType(field);
    if (type == ftWideString || type == ftBlob) {
        // The stored bytes suffice for a preview, which spares building the whole value; cells of
        // another kind take the general path below.
        const RowStore::RawCell raw = store_.raw(row, field);
        if (raw.kind == RowStore::RawCell::Bytes)
            return type == ftBlob ? CellPreview::ofBlob(qsizetype(raw.size))
                                  : CellPreview::ofUtf8(raw.bytes, raw.size, maxChars);
    }
    return CellPreview::of(store_.value(row, field), maxChars);
}

QList<QVariant> FetchedRows::values(int storeRow) const
{
    QList<QVariant> out;
    for (int i = 0; i < store_.columnCount(); ++i)
        out.append(store_.value(storeRow, i));
    return out;
}

RowFilter FetchedRows::compileFilter(const QString &text) const
{
    if (text.isEmpty())
        return {};
    QList<FilterField> fields;
    for (int i = 0; i < store_.columnCount(); ++i)
        fields.append({store_.columnName(i), kindOf(store_.columnType(i))});
    return RowFilter::compile(text, fields);
}

void FetchedRows::applyFilter(const RowFilter &filter)
{
    filter_ = filter;
    visible_.clear();
    // Rebuilt in store order: with rows 0 to 4 and row 2 deleted, the filter chooses among 0, 1, 3
    // and 4. An inserted row thereby loses the place it was given.
    for (int r = 0; r < store_.rowCount(); ++r)
        if (!deleted_[std::size_t(r)])
            visible_.push_back(r);
    filter_.keepMatching(store_, visible_);
}

QVariant FetchedRows::rowId(int storeRow) const
{
    return storeRow >= 0 && std::size_t(storeRow) < rowIds_.size() ? rowIds_[std::size_t(storeRow)] : QVariant();
}

void FetchedRows::setRowId(int storeRow, const QVariant &id)
{
    // An invalid id leaves the known one in place.
    if (id.isValid() && storeRow >= 0 && std::size_t(storeRow) < rowIds_.size())
        rowIds_[std::size_t(storeRow)] = id;
}

// The row goes last in the store but at `at` among the visible ones, unfiltered: with five rows
// shown, inserting at 2 gives 0, 1, 5, 2, 3, 4. `at` may be 0 to visibleCount().
void FetchedRows::insert(int at, const QList<QVariant> &values, const QVariant &rowId)
{
    const int row = store_.appendEmptyRow();
    for (int i = 0; i < values.size(); ++i)
        store_.setValue(row, i, values[i]);
    if (withRowIds_)
        rowIds_.push_back(rowId);
    deleted_.push_back(false);
    visible_.insert(visible_.begin() + at, row);
}

void FetchedRows::remove(int at)
{
    // Marked before the erase, while `at` still leads to this row; the mark keeps applyFilter()
    // from bringing it back.
    deleted_[std::size_t(storeRow(at))] = true;
    visible_.erase(visible_.begin() + at);
}

} // namespace vettrel
