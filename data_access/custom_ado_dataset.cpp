/*
 * Runs a statement, copies its rows into a store and offers them as a table that can be scrolled,
 * filtered and edited. Rows arrive either all at open or a page at a time, and a list of store
 * indexes, `visible_`, holds those that pass the filter; the current row and a grid's row numbers
 * index that list, not the store. Edits gather in a separate value list, and posting sends them to
 * the database before the store and the list change. Navigation and filter changes settle a
 * pending edit first. Vectors that run parallel to the store, such as the deleted marks, must grow
 * with it.
 */
#include "data_access/custom_ado_dataset.h"
#include "data_access/providers/open_session.h"
#include "data_access/ado_connection.h"
#include "data_access/decimal.h"
#include "data_access/errors.h"
#include "data_access/precise_time.h"
#include "data_access/providers/row_cursor.h"
#include "data_access/row_writer.h"
#include <QLocale>
#include <QSqlError>
#include <cmath>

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

// Decides which columns Post sends. Null equals only null: null against 0 is a change, null
// against null is not, whatever types the two variants carry.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}
}

// A stored row as the filter reads it: cells straight from the store, and
// through a QVariant only for what it has no typed cell for (edited cells,
// times, blobs). `held_` keeps the last such cell's text alive; `decoder`
// holds the last text cell, and lives as long as the dataset so that its
// buffer is not grown again for every row.
class TCustomADODataSet::FilterRowView : public TypedFilterRow {
public:
    FilterRowView(const RowStore &store, int row, FilterUtf8Decoder &decoder)
        : store_(store), row_(row), decoder_(decoder) {}
    // Lets applyFilter walk the whole store with one view instead of building one for each row.
    void setRow(int row) { row_ = row; }
    FilterCell cell(int field) const override
    {
        const RowStore::RawCell raw = store_.raw(row_, field);
        switch (raw.kind) {
        case RowStore::RawCell::Null: return FilterCell::null();
        case RowStore::RawCell::Double: return FilterCell::ofReal(raw.real);
        case RowStore::RawCell::Int:
            // Integers, booleans, decimals and dates share the integer cell, so the column type
            // decides what the number means. With ftBCD and scale 2, 12345 stands for 123.45; with
            // ftDate, 2451545 is the Julian day of 2000-01-01.
            switch (store_.columnType(field)) {
            case ftInteger: case ftLargeint: return FilterCell::ofInteger(raw.integer);
            case ftBoolean: return FilterCell::ofBoolean(raw.integer != 0);
            case ftBCD: return FilterCell::ofDecimal(raw.integer, qint8(store_.decimalScale(field)));
            case ftDate: return FilterCell::ofDate(QDate::fromJulianDay(raw.integer));
            default: break;
            }
            break;
        case RowStore::RawCell::Bytes:
            if (store_.columnType(field) == ftWideString)
                return decoder_.cell(QByteArrayView(raw.bytes, qsizetype(raw.size)));
            break;
        case RowStore::RawCell::Aside: break;
        }
        // Cells that broke out of the switch come here. A Decimal is handed on as text and a
        // PreciseTime as its inner value, so that filterCellOf gets no type of this library's own
        // for them.
        held_ = store_.value(row_, field);
        if (held_.typeId() == qMetaTypeId<Decimal>() && !held_.isNull())
            held_ = held_.value<Decimal>().toString();
        else if (held_.typeId() == qMetaTypeId<PreciseTime>())
            held_ = held_.value<PreciseTime>().value;
        return filterCellOf(held_, scratch_);
    }

private:
    const RowStore &store_;
    int row_;
    FilterUtf8Decoder &decoder_;
    mutable QVariant held_;
    mutable QString scratch_;
};

TCustomADODataSet::TCustomADODataSet(QObject *parent) : QObject(parent)
{
    Decimal::registerMetaType();
    PreciseTime::registerMetaType();
}

// Going away decides nothing for the connections: their KeepConnection
// rule runs at their next use.
TCustomADODataSet::~TCustomADODataSet()
{
    if (openUse_)
        openUse_->leave();
    if (linkUse_)
        linkUse_->leave();
    release();
}

void TCustomADODataSet::refuseWhileOpen() const
{
    throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(Name()));
}

void TCustomADODataSet::requireActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Набор данных закрыт").arg(Name()));
}

// ---- link

TADOConnection *TCustomADODataSet::openedOn() const
{
    // `openUse_` exists only for an open on the shared connection, so a closed dataset and one
    // open on its own string both give null.
    return openUse_ ? openUse_->connection() : nullptr;
}

// A dataset linked while open on another session (its own string's, say)
// uses the linked connection too until it closes. Unlinking runs no
// KeepConnection rule.
void TCustomADODataSet::setConnection(TADOConnection *connection)
{
    if (!link_.setConnection(connection))
        return;
    if (linkUse_)
        linkUse_->leave();
    // leave() came first, so dropping the use here does not run the KeepConnection rule.
    linkUse_.reset();
    QObject::disconnect(linkWatch_);
    // The kept statement was prepared on the former link's session and cannot serve the next one.
    runner_.reset();
    if (connection) {
        // When the new link is the connection the dataset is already open on, `openUse_` covers it
        // and no second use is taken.
        if (Active() && connection != openedOn())
            linkUse_ = std::make_unique<TADOConnection::Use>(connection);
        // A prepared statement has to go before its connection does. The handle is kept so that a
        // later relink can end this watch.
        linkWatch_ = QObject::connect(connection, &TADOConnection::aboutToDisconnect, this, [this] { runner_.reset(); });
    }
}

void TCustomADODataSet::setConnectionString(const QString &text)
{
    // Compared before the Active() check, so setting the same string again on an open dataset is
    // not refused.
    if (text == link_.ownString())
        return;
    if (Active())
        refuseWhileOpen();
    QObject::disconnect(linkWatch_);
    runner_.reset();
    link_.setOwnString(text);
}

void TCustomADODataSet::setPrepared(bool on)
{
    // Switching on takes effect at the next run; switching off drops the kept statement at once.
    prepared_ = on;
    if (!on)
        runner_.reset();
}

void TCustomADODataSet::setCursorLocation(TCursorLocation location)
{
    if (location == cursorLocation_)
        return;
    if (Active())
        refuseWhileOpen();
    cursorLocation_ = location;
}

// ---- open and close

void TCustomADODataSet::setActive(bool on)
{
    if (on == Active())
        return;
    if (on)
        open();
    else
        close();
}

// The state stays dsInactive until the first rows are in. Until then fetchRows announces nothing,
// and a failure can be undone by release() without watchers having seen an opening.
void TCustomADODataSet::open()
{
    TADOConnection *shared = link_.isLinked() ? link_.connection() : nullptr;
    try {
        session_ = &link_.session(private_, Name());
        // The connection gets two callbacks: one reads the rest of a half-read result, the other
        // drops the prepared statement and closes the dataset.
        if (shared)
            openUse_ = std::make_unique<TADOConnection::Use>(shared, [this] { readRestOfCursor(); }, [this] {
                runner_.reset();
                close();
            });
        if (textIsEmpty())
            throw EDatabaseError(QStringLiteral("%1: Missing %2 property").arg(Name(), textPropertyName()));
        // A table read whole carries its row identity alongside when no key tells its rows apart.
        if (const QString own = tableReadWhole(*session_); !own.isEmpty()) {
            // Settled before openText() runs, because that text adds the identity column when
            // `rowIdAlongside_` is not empty. With a key the column is not needed, as the key
            // tells rows apart.
            identity_ = session_->rowIdentity(own);
            if (identity_->key.isEmpty())
                rowIdAlongside_ = identity_->rowId;
        }
        cursor_ = runner_.run(*session_, openText(*session_), parameters_,
                              {paramCheck_, prepared_, true, enableBCD_, true}, Name());
        fetchTrace_ = runner_.takeTrace();
        if (!cursor_->isSelect())
            throw EDatabaseError(QStringLiteral("%1: CommandText does not return a result set").arg(Name()));
        // Comes before the filter is compiled and the first row read: compileFilter takes names
        // and types from the store's columns, and rows are filled into them.
        buildColumns(*cursor_);
        rows_ = session_->openCursor(cursor_);
        // Must be ready before fetching, since rowArrived tests each row as it comes in.
        filter_ = filtered_ ? compileFilter(filterText_) : ::Filter();
        exhausted_ = false;
        fetchRows(cursorLocation_ == clUseServer ? PageSize : -1);
        ensureRow(0); // a filtered server cursor may need more than one page for its first row
    } catch (...) {
        release();
        openUse_.reset(); // the KeepConnection rule, as at a close
        throw;
    }
    setState(dsBrowse);
    emit activeChanged(true);
    emit fieldsChanged();
    // release() or the initial state left `current_` at -1, so a first row emits
    // currentRowChanged(0), while an empty result stays at -1 and emits nothing.
    moveTo(visible_.empty() ? -1 : 0, true, visible_.empty());
}

// Takes down what open() built, from the reader inwards: `rows_` reads from `cursor_`, and both
// live on the session, so they go in that order. It neither changes the state nor emits; callers
// do that. Clearing `fields_` destroys the TField objects, so pointers from FindField end here.
void TCustomADODataSet::release()
{
    editValues_.clear();
    originalValues_.clear();
    rows_.reset();
    if (cursor_)
        cursor_->finish();
    cursor_.reset();
    if (sideWriter_) {
        sideWriter_->close();
        sideWriter_.reset();
    }
    fetchTrace_ = StatementTrace();
    if (private_) {
        // Only a private session takes the prepared statement with it. On a shared connection the
        // runner keeps it for the next open.
        runner_.reset();
        private_->close();
        private_.reset();
    }
    session_ = nullptr;
    identity_.reset();
    rowIdAlongside_.clear();
    rowIds_.clear();
    store_.clear();
    columns_.clear();
    visible_.clear();
    deleted_.clear();
    fields_.clear();
    filter_ = ::Filter();
    exhausted_ = true;
    current_ = -1;
    bof_ = eof_ = true;
}

void TCustomADODataSet::close()
{
    if (!Active())
        return;
    // The uses end once the close is announced: the connection it was
    // open on first, then the one linked meanwhile.
    std::unique_ptr<TADOConnection::Use> opened = std::move(openUse_), linked = std::move(linkUse_);
    release();
    // Announced after release(), so whoever listens finds no rows and no fields. release() resets
    // the current row without a signal, hence the explicit currentRowChanged(-1) below.
    setState(dsInactive);
    emit activeChanged(false);
    emit fieldsChanged();
    emit currentRowChanged(-1);
    opened.reset();
    linked.reset();
}

int TCustomADODataSet::execute(const QString &text)
{
    // A run on the shared connection uses it until it ends, failed or not.
    const TADOConnection::Use running(link_.isLinked() ? link_.connection() : nullptr);
    // An open own-string dataset lends its connection; otherwise one is made for this run.
    std::unique_ptr<Session> once;
    // `once` is filled only when a session had to be made for this run; it stays null for the
    // shared connection and for the lent private session. The code below uses that to tell whether
    // to close it.
    Session *session = link_.hasOwnString() && private_ ? private_.get() : &link_.session(once, Name());
    // The lent session may still be streaming this dataset's own rows, which could block the
    // command.
    if (session == private_.get())
        readRestOfCursor();
    if (textIsEmpty())
        throw EDatabaseError(QStringLiteral("%1: Missing %2 property").arg(Name(), textPropertyName()));
    // A statement prepared on a session closed right after cannot be kept.
    CommandRunner onceRunner;
    // `onceRunner` is declared after `once`, so on an exception it is destroyed first and its
    // statement does not outlive the session.
    CommandRunner &runner = once ? onceRunner : runner_;
    auto q = runner.run(*session, text, parameters_, {paramCheck_, prepared_ && !once, true, false}, Name());
    const int affected = q->numRowsAffected();
    // The query and the one-time runner let go of the statement before the session closes; a Qt
    // query should not outlive its connection.
    q->finish();
    q.reset();
    onceRunner.reset();
    if (once)
        once->close();
    return affected;
}

void TCustomADODataSet::buildColumns(const QSqlQuery &query)
{
    columns_ = session_->describeColumns(query, enableBCD_);
    // The row identity read alongside is no field.
    if (!rowIdAlongside_.isEmpty() && !columns_.isEmpty())
        columns_.removeLast();
    QList<ColumnSpec> specs;
    for (const ColumnDescription &c : std::as_const(columns_)) {
        specs.append({c.name, c.type, c.typeFromData});
        // A field's index equals its column's index in `columns_` and in the store; FindField and
        // the value methods rely on that.
        fields_.push_back(std::make_unique<TField>(this, int(fields_.size())));
    }
    store_.reset(specs);
}

// ---- fetching

void TCustomADODataSet::fetchRows(qsizetype limit)
{
    if (exhausted_)
        return;
    // Marks where the new visible rows begin. With 256 visible and 200 more passing the filter,
    // rowsFetched(256, 455) is emitted; a page with no passing row emits nothing.
    const int before = int(visible_.size());
    // Rows that came before a failure (the server went away) are announced
    // all the same, or a grid would fall out of step with the rows.
    auto announce = [&] {
        if (Active() && int(visible_.size()) > before)
            emit rowsFetched(before, int(visible_.size()) - 1);
    };
    fetchTrace_.resume();
    try {
        readRows(limit);
    } catch (...) {
        fetchTrace_.failCurrent();
        announce();
        throw;
    }
    // The trace ends with the last row and is only paused between pages, to be resumed by the next
    // fetch.
    if (exhausted_)
        fetchTrace_.end(store_.rowCount());
    else
        fetchTrace_.pause(store_.rowCount());
    announce();
}

// The limit counts rows read, not rows that pass the filter, so a page may add few visible rows or
// none. A negative limit reads to the end. A result of exactly 256 rows is not known to be
// finished after its first page: only the next read finds the end and sets `exhausted_`.
void TCustomADODataSet::readRows(qsizetype limit)
{
    RowFill fill(store_, columns_, rowIdAlongside_.isEmpty() ? nullptr : &rowIds_);
    for (qsizetype n = 0; limit < 0 || n < limit; ++n) {
        const RowCursor::Step step = rows_->readRow(fill);
        if (step != RowCursor::Row) {
            // Copied before streamDone(), which destroys `rows_` and the failure details with it.
            const QString text = rows_->failureText(), code = rows_->failureCode();
            streamDone();
            if (step == RowCursor::Failed)
                throw EOleException(fetchTrace_.fail(text), Name(), code);
            break;
        }
        rowArrived(store_.rowCount() - 1);
        fetchTrace_.rows(store_.rowCount());
    }
}

// Ends the stream for success and failure alike: the rows read so far stay, the cursor is
// finished, and later fetches return at once.
void TCustomADODataSet::streamDone()
{
    exhausted_ = true;
    rows_.reset();
    if (cursor_)
        cursor_->finish();
    cursor_.reset();
}

// The row is in the store already, even if the filter rejects it, so a later filter change can
// show it without asking the database again.
void TCustomADODataSet::rowArrived(int storeRow)
{
    deleted_.push_back(false);
    if (filter_.isEmpty() || filter_.matchesTyped(FilterRowView(store_, storeRow, filterDecoder_)))
        visible_.push_back(storeRow);
}

// Loops because one page may hold no row that passes the filter. A negative row asks for nothing,
// as the visible count is never below 0.
void TCustomADODataSet::ensureRow(int row)
{
    while (int(visible_.size()) <= row && !exhausted_)
        fetchRows(PageSize);
}

// ---- filter

::Filter TCustomADODataSet::compileFilter(const QString &text) const
{
    if (text.isEmpty())
        return {};
    QList<FilterField> fields;
    // Listed in store order, so a field's place in this list is the index that FilterRowView::cell
    // takes.
    for (int i = 0; i < store_.columnCount(); ++i)
        fields.append({store_.columnName(i), kindOf(store_.columnType(i))});
    return ::Filter::compile(text, fields);
}

void TCustomADODataSet::applyFilter(const ::Filter &filter)
{
    filter_ = filter;
    visible_.clear();
    FilterRowView view(store_, 0, filterDecoder_);
    // Rebuilt in store order from the rows fetched so far. A row posted at place 2 but stored as
    // row 10 therefore comes after rows 0 to 9 once a filter is applied.
    for (int r = 0; r < store_.rowCount(); ++r) {
        if (deleted_[std::size_t(r)])
            continue;
        view.setRow(r);
        if (filter_.isEmpty() || filter_.matchesTyped(view))
            visible_.push_back(r);
    }
    // Sent before more pages are read, so that a rowsFetched from ensureRow counts on from a list
    // the grid has already reloaded.
    emit rowsReloaded();
    ensureRow(0);
    moveTo(visible_.empty() ? -1 : 0, true, visible_.empty());
}

void TCustomADODataSet::setFilter(const QString &text)
{
    if (text == filterText_)
        return;
    if (Active() && filtered_) {
        checkBrowseMode();
        // Compiled before anything is assigned: a text that fails to compile throws here and
        // leaves the old filter and its rows in place. With filtering off the text is only stored,
        // and its errors show when filtering is switched on or the dataset opens.
        const ::Filter f = compileFilter(text);
        filterText_ = text;
        applyFilter(f);
        return;
    }
    filterText_ = text;
}

void TCustomADODataSet::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    if (Active()) {
        checkBrowseMode();
        // As in setFilter, a failing compile leaves the flag and the rows as they were.
        const ::Filter f = on ? compileFilter(filterText_) : ::Filter();
        filtered_ = on;
        applyFilter(f);
        return;
    }
    filtered_ = on;
}

// ---- current row

void TCustomADODataSet::moveTo(int row, bool bof, bool eof)
{
    // The flags are set before the signal so that handlers read the new ones. A change of flags
    // alone emits nothing; Post and Delete set `current_` to -1 beforehand to force the signal.
    const bool moved = row != current_;
    current_ = row;
    bof_ = bof;
    eof_ = eof;
    if (moved)
        emit currentRowChanged(current_);
}

void TCustomADODataSet::First()
{
    requireActive();
    checkBrowseMode();
    ensureRow(0);
    moveTo(visible_.empty() ? -1 : 0, true, visible_.empty());
}

// Landing on the last row leaves `eof_` false; only a step past it sets the flag. With three rows,
// two calls after First() reach the last row and the third sets `eof_`, so a loop until Eof()
// visits the last row too.
void TCustomADODataSet::Next()
{
    requireActive();
    checkBrowseMode();
    ensureRow(current_ + 1);
    if (current_ + 1 < int(visible_.size()))
        moveTo(current_ + 1, false, false);
    else
        eof_ = true;
}

void TCustomADODataSet::Prior()
{
    requireActive();
    checkBrowseMode();
    if (current_ > 0)
        moveTo(current_ - 1, false, false);
    else
        bof_ = true;
}

void TCustomADODataSet::Last()
{
    requireActive();
    checkBrowseMode();
    fetchAll();
    moveTo(int(visible_.size()) - 1, visible_.empty(), true);
}

// Returns how far it really moved, and sets a flag only when the move was cut short. From index 8
// of 10 rows, MoveBy(5) lands on 9, returns 1 and sets `eof_`; from index 2, MoveBy(-5) lands on
// 0, returns -2 and sets `bof_`.
int TCustomADODataSet::MoveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    if (visible_.empty()) {
        bof_ = eof_ = true;
        return 0;
    }
    if (distance > 0) {
        ensureRow(current_ + distance);
        const int target = std::min(current_ + distance, int(visible_.size()) - 1);
        const int moved = target - current_;
        moveTo(target, false, moved < distance);
        return moved;
    }
    const int target = std::max(current_ + distance, 0);
    const int moved = target - current_;
    moveTo(target, moved > distance, false);
    return moved;
}

// A number outside the rows leaves the current row alone, though one past the end first makes a
// server cursor read all its rows.
void TCustomADODataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    ensureRow(recNo - 1);
    if (recNo >= 1 && recNo <= int(visible_.size()))
        moveTo(recNo - 1, false, false);
}

int TCustomADODataSet::RecordCount() const
{
    return exhausted_ ? int(visible_.size()) : -1;
}

QVariant TCustomADODataSet::rowValue(int row, int field) const
{
    if (row < 0 || row >= int(visible_.size()) || field < 0 || field >= store_.columnCount())
        return QVariant();
    // Only dsEdit is overlaid here. A row being inserted is not in `visible_` yet and has no
    // index; insertPosition() tells where it will go.
    if (state_ == dsEdit && row == current_)
        return editValues_[field];
    return store_.value(visible_[std::size_t(row)], field);
}

CellPreview TCustomADODataSet::rowPreview(int row, int field, qsizetype maxChars) const
{
    if (row < 0 || row >= int(visible_.size()) || field < 0 || field >= store_.columnCount())
        return {};
    if (state_ == dsEdit && row == current_)
        return CellPreview::of(editValues_[field], maxChars);
    const int storeRow = visible_[std::size_t(row)];
    const TFieldType type = store_.columnType(field);
    // Texts and blobs held as raw bytes are previewed straight from the store, without building
    // the whole value first; other cells take the general way below.
    if (type == ftWideString || type == ftBlob) {
        const RowStore::RawCell raw = store_.raw(storeRow, field);
        if (raw.kind == RowStore::RawCell::Bytes)
            return type == ftBlob ? CellPreview::ofBlob(qsizetype(raw.size))
                                  : CellPreview::ofUtf8(raw.bytes, raw.size, maxChars);
    }
    return CellPreview::of(store_.value(storeRow, field), maxChars);
}

int TCustomADODataSet::insertPosition() const
{
    if (state_ != dsInsert)
        return -1;
    // -1 stands for the end as it is now, so an appended row's place moves with fetching: 256
    // after one full unfiltered page, 512 after two.
    return insertAt_ < 0 || insertAt_ > int(visible_.size()) ? int(visible_.size()) : insertAt_;
}

// ---- fields

TField &TCustomADODataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("%1: Нет поля с номером %2").arg(Name()).arg(index));
    return *fields_[std::size_t(index)];
}

// With equal names the first column wins. A closed dataset has no columns and gives null.
TField *TCustomADODataSet::FindField(const QString &name) const
{
    for (int i = 0; i < store_.columnCount(); ++i)
        if (store_.columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return fields_[std::size_t(i)].get();
    return nullptr;
}

TField &TCustomADODataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("%1: Поле «%2» не найдено").arg(Name(), name));
}

QVariant TCustomADODataSet::fieldValue(int field) const
{
    if (state_ == dsEdit || state_ == dsInsert)
        return editValues_[field];
    if (current_ < 0)
        return QVariant();
    return store_.value(visible_[std::size_t(current_)], field);
}

void TCustomADODataSet::setFieldValue(int field, const QVariant &value)
{
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Набор данных не в режиме правки или вставки").arg(Name()));
    // Kept as given and not sent anywhere until Post(). The touched flag is also set while
    // editing, but it is read only in dsInsert and startInsert clears it.
    editValues_[field] = value;
    insertTouched_ = true;
    emit fieldValueChanged(field);
}

// ---- editing

void TCustomADODataSet::setState(TDataSetState state)
{
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged(state_);
}

// Moving on, filtering or closing posts the row being edited; a new row
// nobody wrote a value into is dropped, not written as an empty row.
void TCustomADODataSet::checkBrowseMode()
{
    // Callers run this before they look at `current_`, because posting a new row moves it. If
    // Post() throws, the caller's move or filter change does not happen and the edit stays open.
    if (state_ == dsInsert && !insertTouched_)
        Cancel();
    else if (state_ == dsEdit || state_ == dsInsert)
        Post();
}

// Gathers what a write needs and throws when the rows cannot be written. Edit and startInsert call
// it for that check alone and drop the result.
RowWriter TCustomADODataSet::writer()
{
    // First, because the lookups below and the write itself may need a session that a half-read
    // result blocks.
    freeConnectionForWrite();
    session_->resolveBaseTables(columns_);
    QString sql, why;
    if (!baseTable(*session_, columns_, sql, why))
        throw EDatabaseError(QStringLiteral("%1: %2").arg(Name(), why));
    // Kept until release(), so it is looked up once per open; open() has already set it for a
    // table read whole.
    if (!identity_)
        identity_ = session_->rowIdentity(sql);
    QStringList columns;
    for (int i = 0; i < store_.columnCount(); ++i) {
        const QString column = columns_[i].baseColumn.isEmpty() ? store_.columnName(i) : columns_[i].baseColumn;
        // A driver that cuts a name at a dot (sqliteodbc: "i.j" as "j") makes
        // two fields name one column; writing either would hit the wrong one.
        if (columns.contains(column))
            throw EDatabaseError(
                QStringLiteral("%1: строки нельзя изменить: два поля называют один столбец «%2»").arg(Name(), column));
        columns << column;
    }
    return RowWriter(writeSession(), sql, columns, *identity_, Name());
}

// An invalid variant means that no identity was read alongside; the row writer then gets only the
// original values.
QVariant TCustomADODataSet::rowIdOf(int storeRow) const
{
    return storeRow >= 0 && std::size_t(storeRow) < rowIds_.size() ? rowIds_[std::size_t(storeRow)] : QVariant();
}

// Only decimals and floating-point values in columns with a known scale are rounded, each keeping
// its type: 1.239 at scale 2 goes out as 1.24. Post puts the same rounded values into the store.
QList<QVariant> TCustomADODataSet::valuesToWrite() const
{
    QList<QVariant> out = editValues_;
    if (!session_->keepsDecimalDigitsAsGiven())
        return out;
    for (int i = 0; i < out.size(); ++i) {
        const int scale = columns_[i].scale;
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

// A database may read a number back as text or in another numeric type. This turns it into what
// the column holds, "1.5" into 1.5 for ftFloat; a value that makes no decimal is passed on
// unchanged.
QVariant TCustomADODataSet::storedForm(int column, const QVariant &value) const
{
    if (value.isNull())
        return QVariant();
    switch (store_.columnType(column)) {
    case ftBCD:
        if (const auto d = decimalOf(value, columns_[column].scale))
            return QVariant::fromValue(*d);
        break;
    case ftFloat:
        if (value.typeId() == qMetaTypeId<Decimal>())
            return value.value<Decimal>().toDouble();
        if (value.typeId() == QMetaType::QString)
            return value.toDouble();
        break;
    case ftInteger: case ftLargeint:
        if (value.typeId() == QMetaType::QString)
            return value.toLongLong();
        break;
    default: break;
    }
    return value;
}

// Where a half-read cursor would refuse the writes on its own session, a
// second session writes beside it.
Session &TCustomADODataSet::writeSession()
{
    if (exhausted_ || session_->halfReadResultBlocks())
        return *session_; // nothing half read: freeConnectionForWrite read the rest
    if (!sideWriter_) {
        if (!session_->writesBesideHalfReadResult())
            return *session_;
        // Opened at the first write that needs it, with the same connection string and mode, then
        // reused until release() closes it.
        sideWriter_ = openTracedSession(Name(), session_->connectionString(), session_->mode(), std::nullopt);
    }
    return *sideWriter_;
}

void TCustomADODataSet::readRestOfCursor()
{
    // During open() the state is still inactive, so a call then does nothing.
    if (Active() && !exhausted_ && session_->halfReadResultBlocks())
        fetchAll();
}

void TCustomADODataSet::freeConnectionForWrite()
{
    // Other datasets may be streaming on a shared connection, so the request goes to the
    // connection rather than to this dataset alone.
    if (TADOConnection *c = openedOn())
        c->readRestOfCursors();
    else
        readRestOfCursor();
}

void TCustomADODataSet::Edit()
{
    requireActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (visible_.empty()) {
        Insert();
        return;
    }
    writer(); // refuses rows that cannot be written before any editing starts
    // The snapshot serves twice in Post(): to find the changed columns and to give the row writer
    // the values the row had before.
    originalValues_.clear();
    for (int i = 0; i < store_.columnCount(); ++i)
        originalValues_.append(store_.value(visible_[std::size_t(current_)], i));
    editValues_ = originalValues_;
    setState(dsEdit);
}

void TCustomADODataSet::Insert() { startInsert(false); }

void TCustomADODataSet::Append() { startInsert(true); }

// The new row's place is settled before the state changes, so that whoever
// watches the state sees it where it will go.
void TCustomADODataSet::startInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    writer();
    // One null for each column; a column left unset goes to the row writer as null.
    editValues_ = QList<QVariant>(store_.columnCount());
    originalValues_.clear();
    insertTouched_ = false;
    // Insert takes the current row's place and pushes that row down; with no current row it takes
    // place 0. -1 means the end.
    insertAt_ = atEnd ? -1 : std::max(current_, 0);
    setState(dsInsert);
}

void TCustomADODataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    editValues_.clear();
    originalValues_.clear();
    // The state goes back before rowChanged, so that a grid asking for the row again gets the
    // stored values.
    setState(dsBrowse);
    if (current_ >= 0)
        emit rowChanged(current_);
}

void TCustomADODataSet::Post()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    // The database is written before the store. If the writer or the statement throws, the edit
    // values and the state are untouched, and the caller can correct the row or cancel.
    RowWriter w = writer();
    if (state_ == dsEdit) {
        QList<int> changed;
        for (int i = 0; i < editValues_.size(); ++i)
            if (!sameValue(editValues_[i], originalValues_[i]))
                changed << i;
        // With no column changed, no statement is run and only the state goes back.
        if (!changed.isEmpty()) {
            const int storeRow = visible_[std::size_t(current_)];
            const QList<QVariant> written = valuesToWrite();
            const RowWriter::Written back = w.update(changed, written, originalValues_, rowIdOf(storeRow));
            // Empty means the row was not read back, so the store takes the values sent. Otherwise
            // the whole row is replaced, including columns that the database itself altered.
            if (back.values.isEmpty()) {
                for (int i : changed)
                    store_.setValue(storeRow, i, written[i]);
            } else {
                for (int i = 0; i < back.values.size(); ++i)
                    store_.setValue(storeRow, i, storedForm(i, back.values[i]));
            }
            // An update can change the row's identity; the next write to this row needs the new
            // one.
            if (back.rowId.isValid() && std::size_t(storeRow) < rowIds_.size())
                rowIds_[std::size_t(storeRow)] = back.rowId;
        }
        editValues_.clear();
        originalValues_.clear();
        setState(dsBrowse);
        emit rowChanged(current_);
        return;
    }
    const QList<QVariant> written = valuesToWrite();
    const RowWriter::Written back = w.insert(written);
    // Taken while the state is still dsInsert; after setState it would be -1.
    const int at = insertPosition();
    // Appended at the end of the store, so the indexes already in `visible_` stay right; only the
    // visible list puts the row in its place.
    const int storeRow = store_.appendEmptyRow();
    for (int i = 0; i < written.size(); ++i)
        store_.setValue(storeRow, i, back.values.isEmpty() ? written[i] : storedForm(i, back.values[i]));
    // Pushed even when invalid, or the identities would no longer line up with the store rows.
    if (!rowIdAlongside_.isEmpty())
        rowIds_.push_back(back.rowId);
    deleted_.push_back(false);
    visible_.insert(visible_.begin() + at, storeRow);
    editValues_.clear();
    setState(dsBrowse);
    emit rowInserted(at);
    // The new row often takes the index the current one had; -1 makes moveTo emit all the same.
    current_ = -1;
    moveTo(at, false, false);
}

void TCustomADODataSet::Delete()
{
    requireActive();
    // The new row exists only in the edit values, so dropping them is the whole deletion.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (visible_.empty())
        throw EDatabaseError(QStringLiteral("%1: Набор данных пуст").arg(Name()));
    RowWriter w = writer();
    const int storeRow = visible_[std::size_t(current_)];
    QList<QVariant> original;
    for (int i = 0; i < store_.columnCount(); ++i)
        original.append(store_.value(storeRow, i));
    w.remove(original, rowIdOf(storeRow));
    // Marked, not taken out, so that other store indexes stay valid; applyFilter skips it from now
    // on.
    deleted_[std::size_t(storeRow)] = true;
    const int at = current_;
    visible_.erase(visible_.begin() + at);
    emit rowRemoved(at);
    // If the last fetched row was removed, a server cursor may still have one to take its place.
    ensureRow(at);
    current_ = -1;
    // The following row slides into the place: deleting index 1 of 5 stays at 1, deleting index 4
    // goes back to 3, and deleting the only row gives -1 with both flags set.
    const int next = std::min(at, int(visible_.size()) - 1);
    moveTo(next, visible_.empty(), visible_.empty());
}
