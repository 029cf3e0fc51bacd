/*
 * Reads whole tables through the ODBC C interface with as little as possible in between, which
 * gives the benchmark a reference time for a driver. The connection is made in the constructor and
 * kept for the object's life; each read opens its own statement, binds one buffer per column and
 * fetches row after row into those same buffers. A refused connection, query or fetch becomes a
 * std::runtime_error carrying the driver's first diagnostic record.
 */
#include "bench/odbc_side.h"
#include <sql.h>
#include <sqlext.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace vettrel {

namespace bench {
namespace {

std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
        return std::string(reinterpret_cast<char *>(state)) + " " + reinterpret_cast<char *>(text);
    return "no diagnostics";
}

// Texts longer than this are cut, as a bound column of this size would.
constexpr SQLLEN kTextBuffer = 4096;

struct Bound {
    SQLSMALLINT cType;
    std::vector<char> buffer;
    // After a fetch this holds SQL_NULL_DATA or the value's length in bytes, which can exceed the
    // buffer when a text was cut.
    SQLLEN indicator = 0;
};

} // namespace

QString odbcSqliteDriver() { return qEnvironmentVariable("VETTREL_ODBC_SQLITE_DRIVER"); }
QString odbcPostgresDsn() { return qEnvironmentVariable("VETTREL_ODBC_PG_DSN"); }

RawOdbc::RawOdbc(const QString &connectionString)
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    QByteArray text = connectionString.toUtf8();
    const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS, nullptr, 0,
                                          nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        const std::string why = diagnostics(SQL_HANDLE_DBC, dbc_);
        // A constructor that throws gets no destructor call, so both handles are freed here, after
        // the diagnostics were read from the connection handle.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        throw std::runtime_error("ODBC connect failed: " + why);
    }
}

RawOdbc::~RawOdbc()
{
    // Child before parent: the connection has to be closed before its handle is freed, and that
    // handle before its environment.
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

std::uint64_t RawOdbc::readAll(const QString &table) const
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
    // Sized once and never grown: SQLBindCol keeps the address of each buffer and indicator, and
    // SQLFetch writes through them later.
    std::vector<Bound> bound(static_cast<std::size_t>(columns));
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLCHAR name[128];
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(st, c, name, sizeof name, &nameLength, &sqlType, &size, &digits, &nullable);
        Bound &b = bound[c - 1];
        switch (sqlType) {
        case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
            b.cType = SQL_C_SBIGINT;
            b.buffer.resize(sizeof(std::int64_t));
            break;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
            b.cType = SQL_C_DOUBLE;
            b.buffer.resize(sizeof(double));
            break;
        default:
            b.cType = SQL_C_CHAR;
            b.buffer.resize(std::size_t(kTextBuffer));
        }
        SQLBindCol(st, c, b.cType, b.buffer.data(), SQLLEN(b.buffer.size()), &b.indicator);
    }
    // A row of NULL, 7 and "abc" adds 1 + 7 + (3 + 97) = 108, where 3 is the length and 97 the
    // byte of 'a'.
    std::uint64_t sum = 0;
    SQLRETURN rc;
    // SQL_SUCCESS_WITH_INFO counts as success too, so a row with a cut text does not end the loop.
    while (SQL_SUCCEEDED(rc = SQLFetch(st))) {
        for (const Bound &b : bound) {
            if (b.indicator == SQL_NULL_DATA)
                ++sum;
            else if (b.cType == SQL_C_SBIGINT)
                sum += std::uint64_t(*reinterpret_cast<const std::int64_t *>(b.buffer.data()));
            else if (b.cType == SQL_C_DOUBLE)
                sum += std::uint64_t(*reinterpret_cast<const double *>(b.buffer.data()));
            else
                sum += std::uint64_t(b.indicator) + std::uint8_t(b.buffer[0]);
        }
    }
    // The loop stops on an error as well as after the last row, and only SQL_NO_DATA means the end
    // was reached. The reason is copied before the statement, which holds it, is freed.
    const bool failed = rc != SQL_NO_DATA;
    const std::string why = failed ? diagnostics(SQL_HANDLE_STMT, st) : std::string();
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (failed)
        throw std::runtime_error("ODBC fetch: " + why);
    return sum;
}

} // namespace bench

} // namespace vettrel
