/*
 * Reads a whole table through the ODBC C interface into KeptColumns, as the reference the
 * component's ODBC open is timed against. A RawOdbc owns one environment and one connection for
 * its lifetime, and each keepAll makes and frees a statement of its own on them. A read describes
 * the columns, picks a C type and cell size for each, settles the rowset size, binds the buffers
 * and then fetches until the driver reports no more data. That order matters, because the cell
 * sizes decide the rowset and the rowset decides how large the buffers are.
 */
#include "bench/odbc_side.h"
#include "bench/kept_columns.h"
#include "data_access/providers/odbc/odbc_row_cursor.h" // rowsets sized as the component sizes them
#include <QStringList>
#include <algorithm>
#include <sql.h>
#include <sqlext.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace vettrel {

namespace bench {
namespace {

// Reads the first diagnostic record only, as "SQLSTATE message". The records belong to the handle,
// so this has to be called before the handle is freed.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    // An SQLSTATE is five characters plus the terminator. A message longer than the buffer comes
    // back cut with SQL_SUCCESS_WITH_INFO, which still counts as success below.
    SQLCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
        return std::string(reinterpret_cast<char *>(state)) + " " + reinterpret_cast<char *>(text);
    return "no diagnostics";
}

// Caps the characters bound for a text column, so one declared very long does not blow up the row
// buffer: at most 1024 * 3 + 1 = 3073 bytes a cell.
constexpr SQLULEN kFirstTextChars = 1024;

// One bound column: row r's value starts at cells[cellBytes * r] and its length or null mark is
// indicators[r]. The driver keeps the raw pointers, so neither vector may be resized between
// SQLBindCol and the last fetch.
struct ArrayColumn {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN cellBytes = 0;
    std::vector<char> cells;
    std::vector<SQLLEN> indicators;
};

} // namespace

QString odbcSqliteDriver() { return qEnvironmentVariable("VETTREL_ODBC_SQLITE_DRIVER"); }
QString odbcPostgresDsn() { return qEnvironmentVariable("VETTREL_ODBC_PG_DSN"); }

// "Fetch=1024" gives 1024 rows a trip; "UseDeclareFetch=1" does not begin with "Fetch=" and is
// passed over. A missing, negative or non-numeric value leaves 0.
RawOdbc::RawOdbc(const QString &connectionString)
{
    // psqlODBC's rows a trip through a cursor: the component's rowsets divide it.
    for (const QString &pair : connectionString.split(u';'))
        if (pair.startsWith(u"Fetch=", Qt::CaseInsensitive))
            rowsPerTrip_ = std::max(0, pair.mid(6).toInt());
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    QByteArray text = connectionString.toUtf8();
    const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS, nullptr, 0,
                                          nullptr, SQL_DRIVER_NOPROMPT);
    // A constructor that throws gets no destructor call, so both handles are freed here, after the
    // diagnostics are read.
    if (!SQL_SUCCEEDED(rc)) {
        const std::string why = diagnostics(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        throw std::runtime_error("ODBC connect failed: " + why);
    }
}

// The connection must be closed before its handle can be freed, and the environment goes last
// because the connection was allocated from it.
RawOdbc::~RawOdbc()
{
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

// The table name goes into the SQL as it stands, so it must be one that needs no quoting.
std::unique_ptr<KeptColumns> RawOdbc::keepAll(const QString &table) const
{
    SQLHSTMT st = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    const std::string sql = "SELECT * FROM " + table.toStdString();
    if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql.c_str())), SQL_NTS))) {
        const std::string why = diagnostics(SQL_HANDLE_STMT, st);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        throw std::runtime_error("ODBC: " + why);
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st, &columns);
    std::vector<ArrayColumn> bound(static_cast<std::size_t>(columns));
    std::vector<KeptColumns::Kind> kinds;
    // Bytes one row takes in all the buffers, starting with its status entry. One BIGINT and one
    // DOUBLE column on a 64-bit build give 2 + (8 + 8) + (8 + 8) = 34.
    std::size_t rowBytes = sizeof(SQLUSMALLINT);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLCHAR name[128];
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(st, c, name, sizeof name, &nameLength, &sqlType, &size, &digits, &nullable);
        ArrayColumn &b = bound[c - 1];
        using Kind = KeptColumns::Kind;
        // For the fixed-size C types the driver steps through the array by the type's own size, so
        // cellBytes must equal it exactly. Both the ODBC 2 and ODBC 3 codes for dates and
        // timestamps are accepted.
        switch (sqlType) {
        case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
            b.cType = SQL_C_SBIGINT, b.cellBytes = sizeof(std::int64_t), kinds.push_back(Kind::Integer);
            break;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
            b.cType = SQL_C_DOUBLE, b.cellBytes = sizeof(double), kinds.push_back(Kind::Real);
            break;
        case SQL_TYPE_DATE: case SQL_DATE:
            b.cType = SQL_C_TYPE_DATE, b.cellBytes = sizeof(SQL_DATE_STRUCT), kinds.push_back(Kind::Integer);
            break;
        case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP:
            b.cType = SQL_C_CHAR, b.cellBytes = 64, kinds.push_back(Kind::DateTime);
            break;
        case SQL_NUMERIC: case SQL_DECIMAL:
            // The 8 extra bytes leave room for the sign, the point and the terminator: a precision
            // of 12 gives 20 bytes.
            b.cType = SQL_C_CHAR, b.cellBytes = std::min<SQLLEN>(SQLLEN(size) + 8, 64), kinds.push_back(Kind::Decimal);
            break;
        default:
            // Three bytes a character for UTF-8, plus the terminator: a width of 40 gives 121
            // bytes. A column that reports no width is taken as 255 characters, 766 bytes.
            b.cType = SQL_C_CHAR, b.cellBytes = SQLLEN((size > 0 ? std::min(size, kFirstTextChars) : 255) * 3 + 1);
            kinds.push_back(Kind::Text);
        }
        rowBytes += std::size_t(b.cellBytes) + sizeof(SQLLEN);
    }
    SQLULEN rows = odbcRowsetRows(rowBytes, rowsPerTrip_), fetched = 0;
    SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, SQLPOINTER(SQL_BIND_BY_COLUMN), 0);
    // A driver may refuse the array size or put another in its place, so the size in force is read
    // back. The status array and the buffers below are sized from that answer; sized from the
    // request, they could be too small for what the driver writes.
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, SQLPOINTER(rows), 0)))
        rows = 1;
    SQLGetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr);
    std::vector<SQLUSMALLINT> status(rows);
    SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        ArrayColumn &b = bound[c - 1];
        b.cells.assign(std::size_t(b.cellBytes) * rows, 0);
        b.indicators.assign(rows, 0);
        SQLBindCol(st, c, b.cType, b.cells.data(), b.cellBytes, b.indicators.data());
    }
    auto kept = std::make_unique<KeptColumns>(kinds);
    SQLRETURN rc;
    // The last rowset may be short, hence the bound on fetched: 1000 rows at 256 a rowset come as
    // 256, 256, 256 and 232, and the next call returns SQL_NO_DATA. A cut text only makes the call
    // SQL_SUCCESS_WITH_INFO, so the loop goes on.
    while (SQL_SUCCEEDED(rc = SQLFetch(st))) {
        for (SQLULEN r = 0; r < fetched; ++r) {
            if (status[r] == SQL_ROW_NOROW || status[r] == SQL_ROW_ERROR)
                continue;
            for (int c = 0; c < columns; ++c) {
                const ArrayColumn &b = bound[std::size_t(c)];
                const char *cell = b.cells.data() + std::size_t(b.cellBytes) * r;
                const SQLLEN n = b.indicators[r];
                // Null is tested first, because the cell's bytes mean nothing for a null value.
                if (n == SQL_NULL_DATA) {
                    kept->null(c);
                } else if (b.cType == SQL_C_SBIGINT) {
                    kept->integer(c, *reinterpret_cast<const std::int64_t *>(cell));
                } else if (b.cType == SQL_C_DOUBLE) {
                    kept->real(c, *reinterpret_cast<const double *>(cell));
                } else if (b.cType == SQL_C_TYPE_DATE) {
                    const auto *d = reinterpret_cast<const SQL_DATE_STRUCT *>(cell);
                    kept->integer(c, daysSince1970(d->year, d->month, d->day));
                } else { // a cut text is kept cut: the reference reads no cell twice
                    // The indicator holds the full length even when the text was cut: 200 bytes in
                    // a 121-byte cell keep 120, the last byte being the terminator. SQL_NO_TOTAL
                    // means the driver cut the text without knowing its length.
                    const SQLLEN whole = n == SQL_NO_TOTAL || n > b.cellBytes - 1 ? b.cellBytes - 1 : n;
                    kept->fromText(c, cell, std::size_t(whole));
                }
            }
            kept->endRow();
        }
    }
    // Any ending other than SQL_NO_DATA is an error, and the rows kept so far are dropped with the
    // throw. The message is taken before the statement is freed.
    const bool failed = rc != SQL_NO_DATA;
    const std::string why = failed ? diagnostics(SQL_HANDLE_STMT, st) : std::string();
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (failed)
        throw std::runtime_error("ODBC fetch: " + why);
    return kept;
}

} // namespace bench

} // namespace vettrel
