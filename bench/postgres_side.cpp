/*
 * Fills PostgreSQL tables from a SQLite file and reads them back through plain libpq. The
 * environment variables decide whether there is a server and feed both the components' connection
 * string and RawPostgres, which holds one connection for its lifetime. copyFromSqlite has to run
 * before readAll or count can find a table; it streams rows as COPY text. readAll then parses each
 * value by its column type into a wrapping checksum, so the parsing work has a result that is
 * used.
 */
#include "bench/postgres_side.h"
#include <libpq-fe.h>
#include <sqlite3.h>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace vettrel {

namespace bench {
namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }

// PostgreSQL's type ids of the columns the benchmark's tables use.
enum : Oid { Int8 = 20, Int2 = 21, Int4 = 23, Float4 = 700, Float8 = 701, Date = 1082, Timestamp = 1114, Numeric = 1700 };

// Skips whatever is not a digit, so "2024-01-31" gives 20240131. A sign is dropped, and a value
// too long for 64 bits wraps.
std::uint64_t digitsOf(const char *s, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            v = v * 10 + std::uint64_t(s[i] - '0');
    return v;
}

// A numeric as its unscaled integer and scale, as an exact decimal needs it.
std::uint64_t parseNumeric(const char *s, int n)
{
    int scale = 0;
    bool fraction = false;
    for (int i = 0; i < n; ++i) {
        if (s[i] == '.')
            fraction = true;
        else if (fraction)
            ++scale;
    }
    // The digits move up four bits to make room for the scale: "12.50" has digits 1250 and scale
    // 2, giving 1250 * 16 + 2 = 20002.
    return digitsOf(s, n) * 16 + std::uint64_t(scale);
}

// COPY's text format ends a column at a tab and a row at a newline, so those bytes inside a value
// must be escaped. Doubling the backslash also keeps a text that reads \N apart from the NULL
// mark.
void appendCopyText(std::string &line, const unsigned char *text, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = char(text[i]);
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

} // namespace

// Only the port and the user decide; the database and password may be empty here.
bool postgresAvailable() { return !env("VETTREL_PG_PORT").isEmpty() && !env("VETTREL_PG_USER").isEmpty(); }

QString postgresConnectionString()
{
    return QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=%2;User ID=%3;Password=%4")
        .arg(env("VETTREL_PG_PORT"), env("VETTREL_PG_DATABASE"), env("VETTREL_PG_USER"), env("VETTREL_PG_PASSWORD"));
}

RawPostgres::RawPostgres()
{
    if (!postgresAvailable())
        throw std::runtime_error("no PostgreSQL (run scripts/bench.sh)");
    // These arrays own the bytes that values[] points to, so they have to live until the connect
    // call returns.
    const QByteArray port = env("VETTREL_PG_PORT").toUtf8(), db = env("VETTREL_PG_DATABASE").toUtf8(),
                     user = env("VETTREL_PG_USER").toUtf8(), password = env("VETTREL_PG_PASSWORD").toUtf8();
    // The two arrays run in parallel, and the null at the end of keys stops libpq's reading.
    const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char *values[] = {"127.0.0.1", port.constData(), db.constData(), user.constData(), password.constData(), nullptr};
    // libpq normally returns a connection object even when connecting fails, so the status tells
    // the outcome, not the pointer.
    conn_ = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn_) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn_));
}

RawPostgres::~RawPostgres() { PQfinish(conn_); }

void RawPostgres::exec(const QString &sql) const
{
    PGresult *r = PQexec(conn_, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    // Statements without rows report COMMAND_OK and queries TUPLES_OK; both count as success. The
    // error text belongs to the connection, so it outlives the cleared result.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL: " + sql.toStdString() + ": " + PQerrorMessage(conn_));
}

void RawPostgres::copyFromSqlite(const QString &sqlitePath, const QString &table, const QString &createSql) const
{
    // Dropping first lets the copy be repeated. createSql must create this same table with its
    // columns in SQLite's order, because the COPY below names no columns.
    exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    exec(createSql);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(sqlitePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table.toStdString()).c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot read " + table.toStdString() + " to copy it");
    }
    PGresult *r = PQexec(conn_, ("COPY " + table.toStdString() + " FROM STDIN").c_str());
    // From this state on the connection takes copy data, not commands, until the copy is ended.
    const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!copying) {
        sqlite3_finalize(st);
        sqlite3_close(db);
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(conn_));
    }
    const int columns = sqlite3_column_count(st);
    std::string chunk;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                chunk += '\t';
            if (sqlite3_column_type(st, c) == SQLITE_NULL)
                chunk += "\\N";
            else // SQLite writes reals back with all their digits
                appendCopyText(chunk, sqlite3_column_text(st, c), sqlite3_column_bytes(st, c));
        }
        chunk += '\n';
        // Sends after a whole row once more than 1 MiB (1048576 bytes) is waiting, so the buffer
        // holds about that much plus one row however large the table is.
        if (chunk.size() > (1 << 20)) {
            PQputCopyData(conn_, chunk.data(), int(chunk.size()));
            chunk.clear();
        }
    }
    // The rows left since the last full chunk; without this the end of the table would be lost.
    PQputCopyData(conn_, chunk.data(), int(chunk.size()));
    sqlite3_finalize(st);
    sqlite3_close(db);
    PQputCopyEnd(conn_, nullptr);
    // The server's verdict on the rows comes only after the end mark. The results must then be
    // read until null, or the connection would refuse the next command.
    r = PQgetResult(conn_);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    while ((r = PQgetResult(conn_)))
        PQclear(r);
    if (!ok)
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(conn_));
    // Gives the planner statistics for the newly filled table before it is measured.
    exec(QStringLiteral("ANALYZE ") + table);
}

std::uint64_t RawPostgres::readAll(const QString &table) const
{
    PGresult *r = PQexec(conn_, ("SELECT * FROM " + table.toStdString()).c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    }
    // PQexec has already brought the whole result into client memory, so the loops below only read
    // and parse it.
    const int rows = PQntuples(r), columns = PQnfields(r);
    std::vector<Oid> types(static_cast<std::size_t>(columns));
    // A column has one type for all its rows, so it is looked up once here and not per value.
    for (int c = 0; c < columns; ++c)
        types[std::size_t(c)] = PQftype(r, c);
    std::uint64_t sum = 0;
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, row, c)) {
                // A NULL adds 1, so it still leaves a trace in the sum.
                ++sum;
                continue;
            }
            const char *v = PQgetvalue(r, row, c);
            const int n = PQgetlength(r, row, c);
            switch (types[std::size_t(c)]) {
            // libpq ends text values with a zero byte, which lets strtoll and strtod read them in
            // place. A negative number wraps modulo 2^64.
            case Int2: case Int4: case Int8: sum += std::uint64_t(std::strtoll(v, nullptr, 10)); break;
            case Float4: case Float8: sum += std::uint64_t(std::strtod(v, nullptr)); break;
            case Numeric: sum += parseNumeric(v, n); break;
            case Date: case Timestamp: sum += digitsOf(v, n); break; // its fields, as a date-time parser reads them
            // Length plus first byte, so the value's memory is touched: "abc" adds 3 + 97 = 100.
            default: sum += std::uint64_t(n) + std::uint64_t(n ? std::uint8_t(v[0]) : 0);
            }
        }
    }
    PQclear(r);
    return sum;
}

std::int64_t RawPostgres::count(const QString &table) const
{
    PGresult *r = PQexec(conn_, ("SELECT COUNT(*) FROM " + table.toStdString()).c_str());
    // A failed query gives -1, which no real count can be, and does not throw.
    const std::int64_t n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : -1;
    PQclear(r);
    return n;
}

} // namespace bench

} // namespace vettrel
