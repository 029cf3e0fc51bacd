#include "data_access/tcustomadodataset.h"
#include "data_access/tadoconnection.h"
#include "data_access/command_runner.h"
#include "data_access/component_link.h"
#include "data_access/decimal.h"
#include "data_access/refusals.h"
#include "data_access/fetched_rows.h"
#include "data_access/precise_time.h"
#include "data_access/providers/row_cursor.h"
#include "data_access/row_editor.h"
#include "data_access/tfield.h"
#include <QMap>
#include <vector>

namespace vettrel {

struct TCustomADODataSet::Private {
    ComponentLink link;
    TCursorLocation cursorLocation = clUseClient;
    TCursorType cursorType = ctUnspecified;
    bool autoCalcFields = true;
    bool enableBCD = true;
    bool filtered = false;
    QString filterText;
    QMap<QString, QVariant> parameters;
    bool paramCheck = true;
    bool prepared = false;
    CommandRunner runner;
    TDataSetState state = dsInactive;
    Session *session = nullptr;
    std::unique_ptr<Session> own;                      // the session of the own string, while open on it
    std::unique_ptr<TADOConnection::Use> openUse;      // while open on the shared connection
    std::unique_ptr<TADOConnection::Use> linkUse;      // while open and linked to another one
    QMetaObject::Connection linkWatch;
    QString rowIdAlongside;
    FetchedRows rows;
    RowEditor editor{rows};
    std::vector<std::unique_ptr<TField>> fields;
    int current = -1;
    bool bof = true, eof = true;
    // Rows read or written inside the user's transaction; to read again
    // once it ended; a text of this dataset running.
    bool inTransaction = false;
    bool readAgain = false;
    int running = 0;
    QMetaObject::Connection transactionWatch;

    // The shared connection the dataset is open on; nullptr when closed or
    // open on its own string.
    TADOConnection *openedOn() const { return openUse ? openUse->connection() : nullptr; }
};

TCustomADODataSet::TCustomADODataSet(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    Decimal::registerMetaType();
    PreciseTime::registerMetaType();
}

// Going away decides nothing for the connections: their KeepConnection
// rule runs at their next use.
TCustomADODataSet::~TCustomADODataSet()
{
    // Ending a use without leave() applies the KeepConnection rule, so both are left before they
    // are destroyed along with d.
    if (d->openUse)
        d->openUse->leave();
    if (d->linkUse)
        d->linkUse->leave();
    // Not close(): a dataset being destroyed sends no signals.
    release();
}

void TCustomADODataSet::refuseWhileOpen() const
{
    throw openDataSetError(Name());
}

void TCustomADODataSet::requireActive() const
{
    if (!Active())
        throw closedDataSetError(Name());
}

// ---- properties

TADOConnection *TCustomADODataSet::Connection() const { return d->link.connection(); }
QString TCustomADODataSet::ConnectionString() const { return d->link.ownString(); }
bool TCustomADODataSet::ParamCheck() const { return d->paramCheck; }
// Read when a statement is next run; rows already open are not affected.
void TCustomADODataSet::setParamCheck(bool on) { d->paramCheck = on; }
bool TCustomADODataSet::Prepared() const { return d->prepared; }
TDataSetState TCustomADODataSet::State() const { return d->state; }
TCursorLocation TCustomADODataSet::CursorLocation() const { return d->cursorLocation; }
TCursorType TCustomADODataSet::CursorType() const { return d->cursorType; }
void TCustomADODataSet::setCursorType(TCursorType type) { d->cursorType = type; }
bool TCustomADODataSet::AutoCalcFields() const { return d->autoCalcFields; }
void TCustomADODataSet::setAutoCalcFields(bool on) { d->autoCalcFields = on; }
bool TCustomADODataSet::EnableBCD() const { return d->enableBCD; }
void TCustomADODataSet::setEnableBCD(bool on) { d->enableBCD = on; }
QString TCustomADODataSet::Filter() const { return d->filterText; }
bool TCustomADODataSet::Filtered() const { return d->filtered; }
// A second value under the same name replaces the first, and names differ by case. The values stay
// for later runs until clearParameters().
void TCustomADODataSet::setParameter(const QString &name, const QVariant &value) { d->parameters.insert(name, value); }
void TCustomADODataSet::clearParameters() { d->parameters.clear(); }
QString TCustomADODataSet::rowIdAlongside() const { return d->rowIdAlongside; }
void TCustomADODataSet::forgetPreparedStatement() { d->runner.reset(); }
std::size_t TCustomADODataSet::rowStoreBytes() const { return d->rows.store().bytesUsed(); }

// ---- link

// A dataset linked while open on another session (its own string's, say)
// uses the linked connection too until it closes. Unlinking runs no
// KeepConnection rule.
void TCustomADODataSet::setConnection(TADOConnection *connection)
{
    if (!d->link.setConnection(connection))
        return;
    if (d->linkUse)
        d->linkUse->leave();
    d->linkUse.reset();
    QObject::disconnect(d->linkWatch);
    // A kept statement belongs to the session it was prepared on and is of no use on another
    // connection.
    d->runner.reset();
    if (connection) {
        // When the new link is the connection the dataset is already open on, openUse covers it
        // and a second use would count it twice.
        if (Active() && connection != d->openedOn())
            d->linkUse = std::make_unique<TADOConnection::Use>(connection);
        // The statement is dropped at the announcement, before the session it was prepared on
        // goes.
        d->linkWatch = QObject::connect(connection, &TADOConnection::aboutToDisconnect, this, [this] { d->runner.reset(); });
    }
}

void TCustomADODataSet::setConnectionString(const QString &text)
{
    // Comes before the open check, so setting the same string again is accepted even while open.
    if (text == d->link.ownString())
        return;
    if (Active())
        refuseWhileOpen();
    // There is no linkUse to end here: it exists only while open, and an open dataset was refused
    // above.
    QObject::disconnect(d->linkWatch);
    d->runner.reset();
    d->link.setOwnString(text);
}

void TCustomADODataSet::setPrepared(bool on)
{
    // Switching on prepares nothing yet, that happens at the next run; switching off drops the
    // kept statement at once.
    d->prepared = on;
    if (!on)
        d->runner.reset();
}

void TCustomADODataSet::setCursorLocation(TCursorLocation location)
{
    if (location == d->cursorLocation)
        return;
    if (Active())
        refuseWhileOpen();
    d->cursorLocation = location;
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

void TCustomADODataSet::open()
{
    TADOConnection *shared = d->link.isLinked() ? d->link.connection() : nullptr;
    try {
        d->session = &d->link.session(d->own, Name());
        Session &session = *d->session;
        if (shared)
            d->openUse = std::make_unique<TADOConnection::Use>(shared, [this] { readRestOfCursor(); }, [this] {
                d->runner.reset();
                close();
            });
        if (shared)
            d->transactionWatch = QObject::connect(shared, &TADOConnection::transactionEnded, this,
                                                   [this] { transactionEnded(); });
        else
            session.watchTransactionEnd([this] { transactionEnded(); });
        if (textIsEmpty())
            throw missingPropertyError(Name(), textPropertyName());
        // A table read whole carries its row identity alongside when no key tells its rows apart.
        if (const QString own = tableReadWhole(session); !own.isEmpty()) {
            const TraceFor who(Name());
            d->editor.setIdentity(session.rowIdentity(own));
            const RowIdentity &identity = *d->editor.identity();
            if (identity.key.isEmpty() && !identity.rowId.isEmpty())
                d->rowIdAlongside = identity.rowIdSql.isEmpty() ? session.quoteColumnName(identity.rowId) : identity.rowIdSql;
        }
        const bool server = d->cursorLocation == clUseServer;
        auto result = d->runner.run(session, openText(session), d->parameters,
                                    {d->paramCheck, d->prepared, server || session.readsWholeResultsForwardOnly(),
                                     d->enableBCD, true, server},
                                    Name());
        StatementTrace trace = d->runner.takeTrace();
        noteTransaction();
        if (!result->isSelect())
            throw noResultSetError(Name());
        d->rows.describe(session.describeColumns(*result, d->enableBCD), !d->rowIdAlongside.isEmpty(),
                         d->runner.lastStatement());
        for (int i = 0; i < d->rows.store().columnCount(); ++i)
            d->fields.push_back(std::make_unique<TField>(this, i));
        auto cursor = session.openCursor(result);
        d->rows.startReading(std::move(result), std::move(cursor), std::move(trace),
                             d->filtered ? d->rows.compileFilter(d->filterText) : RowFilter());
        fetchRows(d->cursorLocation == clUseServer ? PageSize : -1);
        ensureRow(0); // a filtered server cursor may need more than one page for its first row
    } catch (...) {
        release();
        d->openUse.reset(); // the KeepConnection rule, as at a close
        throw;
    }
    setState(dsBrowse);
    emit activeChanged(true);
    emit fieldsChanged();
    moveToFirst();
}

void TCustomADODataSet::release()
{
    QObject::disconnect(d->transactionWatch);
    d->inTransaction = d->readAgain = false;
    d->editor.clear();
    d->rows.clear();
    if (d->own) {
        d->runner.reset();
        d->own->close();
        d->own.reset();
    }
    d->session = nullptr;
    d->rowIdAlongside.clear();
    d->fields.clear();
    d->current = -1;
    d->bof = d->eof = true;
}

void TCustomADODataSet::close()
{
    if (!Active())
        return;
    // The uses end once the close is announced: the connection it was
    // open on first, then the one linked meanwhile.
    std::unique_ptr<TADOConnection::Use> opened = std::move(d->openUse), linked = std::move(d->linkUse);
    // The uses already sit in locals, so a slot that reopens the dataset during these signals gets
    // uses of its own, and the resets below end only the old ones.
    release();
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
    const TADOConnection::Use running(d->link.isLinked() ? d->link.connection() : nullptr);
    // An open own-string dataset lends its connection; otherwise one is made for this run.
    std::unique_ptr<Session> once;
    Session *session = d->link.hasOwnString() && d->own ? d->own.get() : &d->link.session(once, Name());
    if (session == d->own.get())
        readRestOfCursor();
    if (textIsEmpty())
        throw missingPropertyError(Name(), textPropertyName());
    // A statement prepared on a session closed right after cannot be kept.
    CommandRunner onceRunner;
    CommandRunner &runner = once ? onceRunner : d->runner;
    std::shared_ptr<QSqlQuery> q;
    ++d->running;
    try {
        q = runner.run(*session, text, d->parameters, {d->paramCheck, d->prepared && !once, true, false}, Name());
    } catch (...) {
        --d->running;
        readAgainIfPending();
        throw;
    }
    --d->running;
    const int affected = q->numRowsAffected();
    q->finish();
    q.reset();
    StatementTrace::noteTransaction(*session, Name()); // its result let go: the client library knows now
    onceRunner.reset();
    if (once)
        once->close();
    readAgainIfPending();
    return affected;
}

// ---- fetching

void TCustomADODataSet::fetchRows(qsizetype limit)
{
    if (d->rows.exhausted()) {
        if (d->rows.cutShort())
            refuseCutShort();
        return;
    }
    const int before = d->rows.visibleCount();
    // Rows that came before a failure (the server went away) are announced
    // all the same, or a grid would fall out of step with the rows.
    auto announce = [&] {
        if (Active() && d->rows.visibleCount() > before)
            emit rowsFetched(before, d->rows.visibleCount() - 1);
    };
    try {
        d->rows.fetch(limit, Name());
        noteTransaction();
    } catch (...) {
        announce();
        throw;
    }
    announce();
}

// Moving on past rows a failure cut off would pass them for the end.
void TCustomADODataSet::refuseCutShort() const
{
    throw cutShortError(Name());
}

void TCustomADODataSet::readOnTo(int row)
{
    // A failure during this fetch throws by itself. The check below serves later calls, when
    // reading is over and ensureRow() returns without fetching.
    ensureRow(row);
    if (row >= d->rows.visibleCount() && d->rows.cutShort())
        refuseCutShort();
}

void TCustomADODataSet::ensureRow(int row)
{
    // A loop, as a filter may let few rows of a page through. Unfiltered, row 600 with 256 rows
    // present takes two pages, to 768. It also stops at the end, so callers compare the row with
    // the visible count afterwards.
    while (d->rows.visibleCount() <= row && !d->rows.exhausted())
        fetchRows(PageSize);
}

void TCustomADODataSet::readRestOfCursor()
{
    // Reads on only when the open cursor keeps the session from running something else.
    if (Active() && d->rows.blocks(*d->session))
        fetchAll();
}

bool TCustomADODataSet::canFetchMore() const
{
    // False while any statement is at work, so a grid that asks for rows meanwhile does not start
    // a fetch in the middle of it.
    return Active() && !d->rows.exhausted() && !StatementTrace::anyWorking();
}

// ---- filter

// The new filter is compiled first, so a text that does not compile leaves
// the filter and the rows as they were.
void TCustomADODataSet::refilter(bool filtered, const QString &text)
{
    // A pending edit is settled first, because its row is known by its visible position, which the
    // filter is about to change.
    checkBrowseMode();
    const RowFilter f = filtered ? d->rows.compileFilter(text) : RowFilter();
    d->filtered = filtered;
    d->filterText = text;
    d->rows.applyFilter(f);
    // Sent before more pages are fetched, so that listeners rebuild first and then add what
    // rowsFetched reports.
    emit rowsReloaded();
    ensureRow(0);
    moveToFirst();
}

void TCustomADODataSet::setFilter(const QString &text)
{
    if (text == d->filterText)
        return;
    // Without an active filter the text is stored unchecked; one that does not compile is refused
    // later, when the filter is switched on or the dataset opened.
    if (Active() && d->filtered)
        refilter(true, text);
    else
        d->filterText = text;
}

void TCustomADODataSet::setFiltered(bool on)
{
    if (on == d->filtered)
        return;
    if (Active())
        refilter(on, d->filterText);
    else
        d->filtered = on;
}

// ---- current row

void TCustomADODataSet::moveTo(int row, bool bof, bool eof)
{
    // The signal depends on the index alone. Where another row may take the same index, as in
    // Post() and Delete(), the caller sets current to -1 first to force it.
    const bool moved = row != d->current;
    d->current = row;
    d->bof = bof;
    d->eof = eof;
    if (moved)
        emit currentRowChanged(d->current);
}

void TCustomADODataSet::moveToFirst()
{
    const bool empty = d->rows.visibleCount() == 0;
    moveTo(empty ? -1 : 0, true, empty);
}

void TCustomADODataSet::First()
{
    requireActive();
    checkBrowseMode();
    ensureRow(0);
    moveToFirst();
}

void TCustomADODataSet::Next()
{
    requireActive();
    checkBrowseMode();
    // Settling an insert may have moved the current row, so the target is worked out only now.
    // From row 255 with 256 fetched, this brings in the next page.
    readOnTo(d->current + 1);
    if (d->current + 1 < d->rows.visibleCount())
        moveTo(d->current + 1, false, false);
    else
        d->eof = true;
}

void TCustomADODataSet::Prior()
{
    requireActive();
    checkBrowseMode();
    if (d->current > 0)
        moveTo(d->current - 1, false, false);
    else
        d->bof = true;
}

void TCustomADODataSet::Last()
{
    requireActive();
    checkBrowseMode();
    fetchAll();
    // With 5 rows this goes to index 4 with eof set; with none it goes to -1 with both flags set.
    moveTo(d->rows.visibleCount() - 1, d->rows.visibleCount() == 0, true);
}

// Returns the steps really taken, negative when going back, and sets a flag when the rows ran out
// before the distance did.
int TCustomADODataSet::MoveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    if (d->rows.visibleCount() == 0) {
        d->bof = d->eof = true;
        return 0;
    }
    const int current = d->current;
    if (distance > 0) {
        readOnTo(current + distance);
        // From row 250 of 300 by 100: target 299, moved 49, and 49 < 100 sets eof.
        const int target = std::min(current + distance, d->rows.visibleCount() - 1);
        const int moved = target - current;
        moveTo(target, false, moved < distance);
        return moved;
    }
    // From row 3 by -5: target 0, moved -3, and -3 > -5 sets bof. A distance of 0 stays on the row
    // and clears both flags.
    const int target = std::max(current + distance, 0);
    const int moved = target - current;
    moveTo(target, moved > distance, false);
    return moved;
}

bool TCustomADODataSet::Bof() const { return d->bof; }
bool TCustomADODataSet::Eof() const { return d->eof; }
int TCustomADODataSet::RecNo() const { return d->current >= 0 ? d->current + 1 : -1; }

void TCustomADODataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    readOnTo(recNo - 1);
    // A number below 1 or past the last row leaves the current row and both flags alone, though
    // the cursor has then been read on in search of it.
    if (recNo >= 1 && recNo <= d->rows.visibleCount())
        moveTo(recNo - 1, false, false);
}

int TCustomADODataSet::RecordCount() const
{
    // After a failure reading is over too, but the count is not the whole, so it stays unknown.
    return d->rows.exhausted() && !d->rows.cutShort() ? d->rows.visibleCount() : -1;
}

// ---- the rows as a grid reads them

int TCustomADODataSet::fetchedRowCount() const { return d->rows.visibleCount(); }
int TCustomADODataSet::currentRow() const { return d->current; }

QVariant TCustomADODataSet::rowValue(int row, int field) const
{
    // Only for dsEdit: a row being inserted has no index among the rows yet, and current still
    // names a stored one.
    if (d->state == dsEdit && row == d->current && field >= 0 && field < FieldCount())
        return d->editor.value(field);
    return d->rows.value(row, field);
}

CellPreview TCustomADODataSet::rowPreview(int row, int field, qsizetype maxChars) const
{
    if (d->state == dsEdit && row == d->current && field >= 0 && field < FieldCount())
        return CellPreview::of(d->editor.value(field), maxChars);
    return d->rows.preview(row, field, maxChars);
}

int TCustomADODataSet::insertPosition() const
{
    // An append is held as -1 without a place of its own, so the editor needs the present row
    // count to tell where it goes.
    return d->state == dsInsert ? d->editor.insertPosition(d->rows.visibleCount()) : -1;
}

// ---- fields

int TCustomADODataSet::FieldCount() const { return int(d->fields.size()); }
QString TCustomADODataSet::fieldName(int field) const { return d->rows.store().columnName(field); }
TFieldType TCustomADODataSet::fieldType(int field) const { return d->rows.store().columnType(field); }

TField &TCustomADODataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw fieldNumberError(Name(), index);
    // Valid until the dataset closes, when release() destroys the fields.
    return *d->fields[std::size_t(index)];
}

TField *TCustomADODataSet::FindField(const QString &name) const
{
    // Of several columns with the same name, as a join can give, the first one wins.
    for (int i = 0; i < FieldCount(); ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return d->fields[std::size_t(i)].get();
    return nullptr;
}

TField &TCustomADODataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return *f;
    throw unknownFieldError(Name(), name);
}

QVariant TCustomADODataSet::fieldValue(int field) const
{
    if (d->state == dsEdit || d->state == dsInsert)
        return d->editor.value(field);
    return d->rows.value(d->current, field);
}

void TCustomADODataSet::setFieldValue(int field, const QVariant &value)
{
    if (d->state != dsEdit && d->state != dsInsert)
        throw notEditingError(Name());
    if (const QString why = d->editor.readOnlyReason(field); !why.isEmpty())
        throw readOnlyFieldError(Name(), d->rows.store().columnName(field), why);
    d->editor.setValue(field, value);
    emit fieldValueChanged(field);
}

// ---- editing

void TCustomADODataSet::setState(TDataSetState state)
{
    if (state == d->state)
        return;
    d->state = state;
    emit stateChanged(d->state);
}

// Moving on or filtering posts the row being edited (closing drops it); a
// new row nobody wrote a value into is dropped, not written as an empty row.
void TCustomADODataSet::checkBrowseMode()
{
    // If Post() throws, the state is still editing and the move or filter that called this does
    // not take place.
    if (d->state == dsInsert && !d->editor.touched())
        Cancel();
    else if (d->state == dsEdit || d->state == dsInsert)
        Post();
}

void TCustomADODataSet::placeFields()
{
    freeConnectionForWrite();
    Session &session = *d->session;
    // A table read whole has its name; a query's fields go where the engine says.
    const TraceFor who(Name()); // the catalog lookups below
    QString sql, why;
    if (!baseTable(session, d->rows.columns(), sql, why))
        throw componentError(Name(), why);
    if (sql.isEmpty())
        d->rows.resolveBaseTables(session);
    d->editor.place(session, sql, Name());
}

void TCustomADODataSet::freeConnectionForWrite()
{
    // On a shared connection other datasets' cursors can stand in the way as well, so all are
    // read; an own session has just this one.
    if (TADOConnection *c = d->openedOn())
        c->readRestOfCursors();
    else
        readRestOfCursor();
}

void TCustomADODataSet::Edit()
{
    requireActive();
    if (d->state == dsEdit || d->state == dsInsert)
        return;
    if (d->rows.visibleCount() == 0) {
        Insert();
        return;
    }
    placeFields(); // refuses rows none of whose fields can be written before any editing starts
    if (d->editor.firstWritable() < 0 && d->rows.store().columnCount() > 0) {
        QStringList fields, reasons;
        for (int i = 0; i < d->rows.store().columnCount(); ++i) {
            fields << d->rows.store().columnName(i);
            reasons << d->editor.readOnlyReason(i);
        }
        throw readOnlyRowError(Name(), fields, reasons);
    }
    d->editor.beginEdit(d->current);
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
    placeFields();
    d->editor.beginInsert(atEnd ? -1 : std::max(d->current, 0));
    setState(dsInsert);
}

void TCustomADODataSet::Cancel()
{
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    d->editor.end();
    setState(dsBrowse);
    if (d->current >= 0)
        emit rowChanged(d->current);
    readAgainIfPending();
}

void TCustomADODataSet::Post()
{
    if (d->state != dsEdit && d->state != dsInsert)
        return;
    placeFields();
    if (d->state == dsEdit) {
        d->editor.postEdit(*d->session, d->current, Name());
        noteTransaction();
        setState(dsBrowse);
        emit rowChanged(d->current);
        readAgainIfPending();
        return;
    }
    const int at = d->editor.postInsert(*d->session, Name());
    noteTransaction();
    setState(dsBrowse);
    emit rowInserted(at);
    d->current = -1;
    moveTo(at, false, false);
    readAgainIfPending();
}

void TCustomADODataSet::Delete()
{
    requireActive();
    if (d->state == dsInsert) {
        Cancel();
        return;
    }
    Cancel();
    if (d->rows.visibleCount() == 0)
        throw emptyDataSetError(Name());
    placeFields();
    const int at = d->current;
    d->editor.remove(*d->session, at, Name());
    noteTransaction();
    emit rowRemoved(at);
    ensureRow(at);
    d->current = -1;
    const int next = std::min(at, d->rows.visibleCount() - 1);
    const bool empty = d->rows.visibleCount() == 0;
    moveTo(next, empty, empty);
}

// ---- the end of the user's transaction

void TCustomADODataSet::noteTransaction()
{
    if (d->session && d->session->inTransaction())
        d->inTransaction = true;
}

void TCustomADODataSet::transactionEnded()
{
    if (!Active() || !d->inTransaction)
        return;
    d->readAgain = true;
    if (d->running == 0 && d->state == dsBrowse)
        readAgainIfPending();
}

// Read again as at Open, on the row it was on. Should that fail, the dataset
// stays closed: shown no rows rather than rows the database may not hold.
void TCustomADODataSet::readAgainIfPending()
{
    if (!d->readAgain || !Active() || d->state != dsBrowse)
        return;
    const int row = d->current;
    const TADOConnection::Use keep(d->openedOn()); // KeepConnection off closes nothing meanwhile
    close();
    try {
        open();
        if (row > 0)
            setRecNo(row + 1);
    } catch (const Exception &) {
    }
}

} // namespace vettrel
