/*
 * Reads an executed query's rows through arrays bound to its ODBC statement and copies them one at
 * a time into the caller's RowFill. The first readRow tries bindColumns; if that fails, the
 * statement is restored and the fallback cursor serves this and later calls. Otherwise fetchBlock
 * refills the arrays whenever next_ reaches fetched_, and readLongCells completes oversized cells
 * of a row before it is copied. The driver writes through raw pointers into the shared RowBuffers,
 * so these must stay in place while bound. The statement belongs to the query, which is why
 * restoreStatement puts its attributes back.
 */
#include "data_access/providers/odbc/odbc_row_cursor.h"
#include "data_access/providers/odbc/odbc_bound_column.h"
#include "data_access/providers/odbc/odbc_session.h"
#include <QSqlDriver>
#include <QSqlResult>
#include <deque>

namespace vettrel {

namespace {

// A rowset of about this many bytes, within these many rows: big enough to
// spread a call's cost over many rows, small enough to stay in the cache.
constexpr std::size_t kRowsetBytes = std::size_t(1) << 20;
constexpr SQLULEN kFewestRows = 16, kMostRows = 256;

// What the driver writes into during SQLFetch.
struct RowBuffers {
    std::deque<OdbcBoundColumn> columns; // cells and indicators: never moved
    std::vector<SQLUSMALLINT> status;
    SQLULEN fetched = 0;
};

class OdbcRowCursor : public RowCursor {
public:
    // Leaves the statement alone: binding waits for the first readRow, because the types the store
    // wants come with its RowFill.
    OdbcRowCursor(Session &session, std::shared_ptr<QSqlQuery> query, std::unique_ptr<RowCursor> qtCursor,
                  OdbcDriverTraits traits, OdbcWaitingFetch waitingFetch)
        : session_(session), query_(std::move(query)), qt_(std::move(qtCursor)), traits_(traits),
          waitingFetch_(std::move(waitingFetch))
    {
    }
    // Runs before the members go, so the driver lets go of the arrays while they still exist.
    ~OdbcRowCursor() override { restoreStatement(); }
    OdbcRowCursor(const OdbcRowCursor &) = delete;
    OdbcRowCursor &operator=(const OdbcRowCursor &) = delete;

    Step readRow(RowFill &fill) override;

private:
    bool bindColumns(const RowFill &fill);
    void restoreStatement();
    Step fetchBlock();
    bool readLongCells(SQLULEN row);
    Step driverFailure();
    Step readThroughQt(RowFill &fill);

    Session &session_;
    std::shared_ptr<QSqlQuery> query_;
    std::unique_ptr<RowCursor> qt_;
    OdbcDriverTraits traits_;
    OdbcWaitingFetch waitingFetch_;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    // throughQt_ is settled by the first readRow and stays. bound_ means that the statement's
    // attributes may have been changed and need restoring. ended_ stops a further SQLFetch after
    // SQL_NO_DATA.
    bool started_ = false, throughQt_ = false, bound_ = false, fetchedOnce_ = false, ended_ = false;
    // Shared so that waitingFetch_ can hold the arrays too. columns_, fetched_ and status_ are
    // references into it, so it has to be declared before them.
    std::shared_ptr<RowBuffers> buffers_ = std::make_shared<RowBuffers>();
    std::deque<OdbcBoundColumn> &columns_ = buffers_->columns;
    SQLULEN rowsetSize_ = 1;
    SQLULEN rowsetsFetched_ = 0;
    bool alignedToTrips_ = false; // each trip to the server starts a rowset
    SQLULEN &fetched_ = buffers_->fetched;
    // The rowset row to copy next. At next_ >= fetched_ the block is used up.
    SQLULEN next_ = 0;
    std::vector<SQLUSMALLINT> &status_ = buffers_->status;
};

} // namespace

// rowBytes must not be 0; bindColumns starts its sum with the status entry. At 5000 bytes a row,
// 1048576 / 5000 gives 209 rows, and with 1024 rows a trip the search goes down from 209 to 128,
// the next divisor.
std::size_t odbcRowsetRows(std::size_t rowBytes, int rowsPerTrip)
{
    std::size_t rows = std::clamp<std::size_t>(kRowsetBytes / rowBytes, kFewestRows, kMostRows);
    if (rowsPerTrip > 0) {
        const std::size_t trip = std::size_t(rowsPerTrip);
        std::size_t divisor = std::min(rows, trip);
        while (trip % divisor != 0)
            --divisor;
        // A small divisor would cost more calls than alignment saves. With 10 rows a trip the
        // divisor is 10, below 16, so the unaligned size stays.
        if (divisor >= kFewestRows)
            rows = divisor;
    }
    return rows;
}

namespace {

// False sends the reading to the fallback cursor. The checks come before any change to the
// statement; from bound_ = true on, a failure leaves changes that restoreStatement has to undo.
bool OdbcRowCursor::bindColumns(const RowFill &fill)
{
    const QSqlResult *result = query_->result();
    const QSqlDriver *driver = query_->driver();
    statement_ = odbcHandle(result ? result->handle() : QVariant());
    SQLHDBC dbc = odbcHandle(driver ? driver->handle() : QVariant());
    const QSql::NumericalPrecisionPolicy precision = query_->numericalPrecisionPolicy();
    if (!statement_ || !dbc || (precision != QSql::HighPrecision && precision != QSql::LowPrecisionDouble))
        return false;
    const QSqlRecord record = query_->record();
    const int count = fill.columnCount() + (fill.readsRowId() ? 1 : 0);
    SQLSMALLINT resultColumns = 0;
    // Columns are bound by position, so the store, Qt's record and the driver must agree on their
    // number, counting the row id as one more column at the end.
    if (record.count() != count || !SQL_SUCCEEDED(SQLNumResultCols(statement_, &resultColumns)) || resultColumns != count)
        return false;
    std::size_t rowBytes = sizeof(SQLUSMALLINT);
    for (int c = 0; c < count; ++c) {
        const QSqlField field = record.field(c);
        const bool stored = c < fill.columnCount();
        // The row id column has no type in the store, so its kind follows from Qt's type alone.
        const auto kind = OdbcBoundColumn::kindFor(field.metaType(), stored ? fill.type(c) : fieldTypeOf(field.metaType()),
                                                   stored && fill.exactText(c), precision == QSql::HighPrecision,
                                                   traits_.utf8Text, traits_.doublesAsText);
        if (!kind)
            return false;
        rowBytes += columns_.emplace_back(statement_, SQLUSMALLINT(c + 1), *kind, field.metaType(), field.length())
                        .cellBytes();
    }
    // Cells that do not fit are read again whole: on a bound column, and
    // in a rowset of more than one row after positioning it.
    SQLUINTEGER extensions = 0;
    SQLUSMALLINT setPos = SQL_FALSE;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))
        || !(extensions & SQL_GD_BOUND))
        return false;
    const bool blocks = traits_.rowsets && (extensions & SQL_GD_BLOCK)
        && SQL_SUCCEEDED(SQLGetFunctions(dbc, SQL_API_SQLSETPOS, &setPos)) && setPos == SQL_TRUE;
    SQLULEN rows = blocks ? SQLULEN(odbcRowsetRows(rowBytes, traits_.rowsPerTrip)) : 1;
    // Set before the first attribute changes, so that a failure halfway is undone as well.
    bound_ = true;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_BIND_TYPE, SQLPOINTER(SQL_BIND_BY_COLUMN), 0)))
        return false;
    // A driver may take a smaller array than asked (01S02), or none.
    if (rows > 1 && !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(rows), 0)))
        rows = 1;
    // Reads back the size the driver really took; the arrays and the trip arithmetic must use that
    // one.
    if (rows > 1 && !SQL_SUCCEEDED(SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr)))
        return false;
    rowsetSize_ = std::max<SQLULEN>(rows, 1);
    alignedToTrips_ = rowsetSize_ > 1 && traits_.rowsPerTrip > 0 && SQLULEN(traits_.rowsPerTrip) % rowsetSize_ == 0;
    // The driver keeps this array's address, so it is sized once here and must not be resized
    // while bound.
    status_.assign(rowsetSize_, SQL_ROW_NOROW);
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0)))
        return false;
    for (OdbcBoundColumn &column : columns_)
        if (!column.bind(rowsetSize_))
            return false;
    return true;
}

// Qt's driver reads the statement again when the query runs again: as it left it.
void OdbcRowCursor::restoreStatement()
{
    // A closed connection's statement is not touched. Clearing bound_ makes a second call, such as
    // the destructor's after a failed bind, do nothing.
    const QSqlDriver *driver = query_->driver();
    if (!bound_ || !driver || !driver->isOpen())
        return;
    bound_ = false;
    SQLFreeStmt(statement_, SQL_UNBIND);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(1), 0);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
}

// Gathers the statement's diagnostic records into one failure. The code is the native error of the
// last record, not the first.
RowCursor::Step OdbcRowCursor::driverFailure()
{
    // The driver's messages, as Qt's driver joins them.
    QString text;
    QString code;
    SQLWCHAR state[6];
    SQLINTEGER native = 0;
    SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH];
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, statement_, i, state, &native, message,
                                                        SQLSMALLINT(std::size(message)), &length));
         ++i) {
        // The driver reports the full length even when it cut the message, so the count is limited
        // to what the buffer holds before its NUL.
        const QString one = QString::fromUtf16(reinterpret_cast<const char16_t *>(message),
                                               std::min<qsizetype>(length, qsizetype(std::size(message)) - 1));
        // Compares with the whole text so far: records A, A give "A", but A, B, B give "A B B".
        if (one != text)
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + one;
        code = QString::number(native);
    }
    session_.noteFailure(*query_);
    return failed(text.trimmed(), code);
}

RowCursor::Step OdbcRowCursor::fetchBlock()
{
    // Widening happens here, between blocks, because a rebind replaces the arrays and the rows of
    // the old block have all been copied by now.
    for (OdbcBoundColumn &column : columns_) {
        column.startBlock();
        if (column.wantsWiderCells() && !column.bind(rowsetSize_))
            return driverFailure();
    }
    // Emptied first, so a failed fetch leaves no rows of the old block to be read again.
    fetched_ = next_ = 0;
    // Stays an error if the fetch never runs, so that case ends in driverFailure.
    SQLRETURN rc = SQL_ERROR;
    const auto fetch = [this, &rc] {
        rc = SQLFetch(statement_);
        return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    };
    // The first fetch may be where the driver computes the result, and a
    // driver that fetches rowsets (psqlODBC) asks the server for the next
    // page inside one: those wait where the user can cancel them (on a
    // helper thread, which costs the driver's work a fifth more). A fetch
    // of one row, or a rowset inside the page the driver holds, reads on
    // what it holds.
    const bool asksServer = !fetchedOnce_
        || (rowsetSize_ > 1 && (!alignedToTrips_ || rowsetsFetched_ * rowsetSize_ % SQLULEN(traits_.rowsPerTrip) == 0));
    fetchedOnce_ = true;
    // Counted after the test, which therefore sees the rowsets already read. With 128 rows a
    // rowset and 1024 a trip, the first, ninth and seventeenth fetches wait and those between run
    // directly.
    ++rowsetsFetched_;
    if (asksServer)
        waitingFetch_(fetch, buffers_);
    else
        fetch();
    if (rc == SQL_NO_DATA) {
        ended_ = true;
        return End;
    }
    return SQL_SUCCEEDED(rc) ? Row : driverFailure();
}

bool OdbcRowCursor::readLongCells(SQLULEN row)
{
    // In a rowset of one row the fetch itself has positioned the cursor; otherwise SQLSetPos does
    // so once, at the first long cell of the row.
    bool positioned = rowsetSize_ == 1;
    for (OdbcBoundColumn &column : columns_) {
        if (!column.overflowed(row))
            continue;
        // SQLSetPos counts rows from 1, and 0 would mean the whole rowset.
        if (!positioned && !SQL_SUCCEEDED(SQLSetPos(statement_, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
            return false;
        positioned = true;
        if (!column.readWhole(row))
            return false;
    }
    return true;
}

RowCursor::Step OdbcRowCursor::readThroughQt(RowFill &fill)
{
    // A failure is raised again on this cursor, since the caller knows nothing of the one inside.
    const Step step = qt_->readRow(fill);
    return step == Failed ? failed(qt_->failureText(), qt_->failureCode()) : step;
}

RowCursor::Step OdbcRowCursor::readRow(RowFill &fill)
{
    if (!started_) {
        started_ = true;
        if (!bindColumns(fill)) {
            restoreStatement();
            // Only after restoreStatement: until SQL_UNBIND the driver may still hold addresses in
            // these columns.
            columns_.clear();
            throughQt_ = true;
        }
    }
    if (throughQt_)
        return readThroughQt(fill);
    for (;;) {
        // Loops because a successful fetch may still bring no rows.
        while (next_ >= fetched_) {
            if (ended_)
                return End;
            if (const Step step = fetchBlock(); step != Row)
                return step;
        }
        const SQLULEN row = next_++;
        if (status_[row] == SQL_ROW_NOROW)
            continue;
        if (status_[row] == SQL_ROW_ERROR || !readLongCells(row))
            return driverFailure();
        const int stored = fill.columnCount();
        for (int c = 0; c < stored; ++c) {
            OdbcBoundColumn &column = columns_[std::size_t(c)];
            // SQLGetData reads the row the cursor stands on, hence the limit to one-row rowsets. A
            // text 'abc' in a column bound as Integer arrives as NULL and is read again as 'abc';
            // a real NULL gives no text and goes on to the normal append.
            if (traits_.numbersMayHoldText && rowsetSize_ == 1 && column.isConverted() && column.isNull(row))
                if (const std::optional<QString> text = column.readAsText()) {
                    fill.append(c, *text);
                    continue;
                }
            column.append(fill, c, row);
        }
        // bindColumns bound the row id last, after the stored columns.
        if (fill.readsRowId())
            fill.setRowId(columns_.back().variant(row));
        fill.endRow();
        return Row;
    }
}

} // namespace

std::unique_ptr<RowCursor> openOdbcRowCursor(Session &session, std::shared_ptr<QSqlQuery> query,
                                             std::unique_ptr<RowCursor> qtCursor, OdbcDriverTraits traits,
                                             OdbcWaitingFetch waitingFetch)
{
    return std::make_unique<OdbcRowCursor>(session, std::move(query), std::move(qtCursor), traits,
                                           std::move(waitingFetch));
}

} // namespace vettrel
