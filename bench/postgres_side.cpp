/*
 * Loads and reads PostgreSQL tables directly through libpq, with the server's address taken from
 * environment variables. One connection, opened by the constructor, serves every call, so each
 * call has to read its results to the end before the next command can start. copyFromSqlite fills
 * a table from a SQLite file by COPY, and keepAll reads a table back row by row into KeptColumns.
 * For binary results, the helpers at the top turn the wire format into the integers and reals that
 * are kept.
 */
#include "bench/postgres_side.h"
#include "bench/kept_columns.h"
#include <libpq-fe.h>
#include <sqlite3.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vettrel {

namespace bench {
namespace {

QString env(const char *name) { return qEnvironmentVariable(name); }

// PostgreSQL's type ids of the columns the benchmark's tables use.
enum : Oid { Int8 = 20, Int2 = 21, Int4 = 23, Float4 = 700, Float8 = 701, Date = 1082, Timestamp = 1114, Numeric = 1700 };

// Chooses how a column is kept from its type id. A type not listed is kept as text, and in binary
// mode its bytes are then stored as they arrive.
KeptColumns::Kind keptKind(Oid type)
{
    switch (type) {
    case Int2: case Int4: case Int8: return KeptColumns::Kind::Integer;
    case Float4: case Float8: return KeptColumns::Kind::Real;
    case Date: return KeptColumns::Kind::Date;
    case Timestamp: return KeptColumns::Kind::DateTime;
    case Numeric: return KeptColumns::Kind::Decimal;
    default: return KeptColumns::Kind::Text;
    }
}

// Reads n bytes, at most 8, in network order. The result is unsigned, so callers cast it to the
// field's own width to get the sign back: FF FE gives 65534, and as int16 -2.
std::uint64_t bigEndian(const char *p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | std::uint8_t(p[i]);
    return v;
}

// PostgreSQL's binary numeric: base-10000 digits, their weight and the
// display scale, as one integer with the scale in its low byte.
std::int64_t binaryNumeric(const char *p)
{
    // The header is four 2-byte fields (digit count, weight, sign, scale), with the digits from
    // byte 8 on. The weight is signed because values below 1 have a negative one. 123.45 comes as
    // digits 123 and 4500, weight 0, scale 2: v becomes 1234500 with 4 decimal places, is cut to
    // 12345, and the result is 12345 * 256 + 2 = 3160322.
    const int ndigits = int(bigEndian(p, 2)), weight = std::int16_t(bigEndian(p + 2, 2));
    const bool negative = bigEndian(p + 4, 2) == 0x4000;
    const int scale = int(bigEndian(p + 6, 2));
    std::int64_t v = 0;
    int exponent = 0; // of the last digit read, in base-10000 places
    for (int i = 0; i < ndigits; ++i) {
        v = v * 10000 + std::int64_t(bigEndian(p + 8 + 2 * i, 2));
        exponent = weight - i;
    }
    // To `scale` decimal places: the digits after the last given are zeros.
    int places = -exponent * 4;
    // Zero is sent without digits, so there is nothing to rescale and the result is just the
    // scale.
    if (ndigits == 0)
        places = scale;
    // Trailing zero digits are not sent: 1200000 arrives as the single digit 120 with weight 1, so
    // places starts at -4 and four multiplications by 10 restore it.
    for (; places < scale; ++places)
        v *= 10;
    for (; places > scale; --places)
        v /= 10;
    // The sign is applied before the scale is added, so the low byte holds the scale for negative
    // values as well.
    return (negative ? -v : v) * 256 + scale;
}

// 30 years of 365 days plus the 7 leap days from 1972 to 1996.
constexpr std::int64_t kPostgresEpochDays = 10957; // 2000-01-01 after 1970-01-01

// Escapes the characters that COPY's text format gives a meaning. Unescaped, a tab would start a
// new column, a newline would end the row, and a text of backslash and N would be read as NULL.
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

// Only the port and the user decide; the database and password may be empty.
bool postgresAvailable() { return !env("VETTREL_PG_PORT").isEmpty() && !env("VETTREL_PG_USER").isEmpty(); }

QString postgresConnectionString()
{
    // All four values go into one arg call, so a "%1" inside a password is not replaced in turn.
    return QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=%2;User ID=%3;Password=%4")
        .arg(env("VETTREL_PG_PORT"), env("VETTREL_PG_DATABASE"), env("VETTREL_PG_USER"), env("VETTREL_PG_PASSWORD"));
}

RawPostgres::RawPostgres()
{
    if (!postgresAvailable())
        throw std::runtime_error("no PostgreSQL (run scripts/bench.sh)");
    // These arrays own the bytes that `values` points to, so they must live until the connect call
    // returns.
    const QByteArray port = env("VETTREL_PG_PORT").toUtf8(), db = env("VETTREL_PG_DATABASE").toUtf8(),
                     user = env("VETTREL_PG_USER").toUtf8(), password = env("VETTREL_PG_PASSWORD").toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char *values[] = {"127.0.0.1", port.constData(), db.constData(), user.constData(), password.constData(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn_) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn_));
}

RawPostgres::~RawPostgres() { PQfinish(conn_); }

void RawPostgres::exec(const QString &sql) const
{
    // Rows of a query are accepted but dropped. The error text is read from the connection, so it
    // is still there after the result is cleared.
    PGresult *r = PQexec(conn_, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("PostgreSQL: " + sql.toStdString() + ": " + PQerrorMessage(conn_));
}

// Replaces any existing table of that name. COPY is given no column list, so `createSql` must
// declare the columns in the same order as the SQLite table.
void RawPostgres::copyFromSqlite(const QString &sqlitePath, const QString &table, const QString &createSql) const
{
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
            // The type is asked before the text is fetched, because fetching a number as text
            // converts the value and its type is then no longer defined.
            if (sqlite3_column_type(st, c) == SQLITE_NULL)
                chunk += "\\N";
            else // SQLite writes reals back with all their digits
                appendCopyText(chunk, sqlite3_column_text(st, c), sqlite3_column_bytes(st, c));
        }
        chunk += '\n';
        // Rows are gathered to about 1 MiB a send, which saves a libpq call per row. The check
        // follows a finished row, and the remainder goes out after the loop.
        if (chunk.size() > (1 << 20)) {
            PQputCopyData(conn_, chunk.data(), int(chunk.size()));
            chunk.clear();
        }
    }
    PQputCopyData(conn_, chunk.data(), int(chunk.size()));
    sqlite3_finalize(st);
    sqlite3_close(db);
    // A null message ends the COPY normally; the server's verdict comes with the next result.
    PQputCopyEnd(conn_, nullptr);
    r = PQgetResult(conn_);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    // libpq accepts a new command only after PQgetResult has returned null.
    while ((r = PQgetResult(conn_)))
        PQclear(r);
    if (!ok)
        throw std::runtime_error(std::string("COPY: ") + PQerrorMessage(conn_));
    // Gives the planner statistics for the newly loaded rows.
    exec(QStringLiteral("ANALYZE ") + table);
}

std::unique_ptr<KeptColumns> RawPostgres::keepAll(const QString &table, bool binary) const
{
    const std::string sql = "SELECT * FROM " + table.toStdString();
    // Single-row mode has to be set right after sending, before the first result is fetched;
    // otherwise libpq would gather the whole table in memory first.
    if (!PQsendQueryParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, binary ? 1 : 0)
        || !PQsetSingleRowMode(conn_))
        throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    std::unique_ptr<KeptColumns> kept;
    std::vector<Oid> types;
    std::string failure;
    while (PGresult *r = PQgetResult(conn_)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE) {
            const int columns = PQnfields(r);
            // The column types are taken from the first row, and the store is built from them
            // once.
            if (!kept) {
                std::vector<KeptColumns::Kind> kinds;
                for (int c = 0; c < columns; ++c) {
                    types.push_back(PQftype(r, c));
                    kinds.push_back(keptKind(types.back()));
                }
                kept = std::make_unique<KeptColumns>(kinds);
            }
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(r, 0, c)) {
                    kept->null(c);
                    continue;
                }
                const char *v = PQgetvalue(r, 0, c);
                const int n = PQgetlength(r, 0, c);
                if (!binary) {
                    kept->fromText(c, v, std::size_t(n));
                    continue;
                }
                switch (types[std::size_t(c)]) {
                case Int2: kept->integer(c, std::int16_t(bigEndian(v, 2))); break;
                case Int4: kept->integer(c, std::int32_t(bigEndian(v, 4))); break;
                case Int8: kept->integer(c, std::int64_t(bigEndian(v, 8))); break;
                case Float4: {
                    const std::uint32_t bits = std::uint32_t(bigEndian(v, 4));
                    // The bits are copied because the wire value is the IEEE number itself, not an
                    // integer to convert.
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    kept->real(c, f);
                    break;
                }
                case Float8: {
                    const std::uint64_t bits = bigEndian(v, 8);
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    kept->real(c, d);
                    break;
                }
                // The wire counts days from 2000-01-01 and the store from 1970-01-01, so 0 becomes
                // 10957.
                case Date: kept->integer(c, std::int32_t(bigEndian(v, 4)) + kPostgresEpochDays); break;
                // The same shift in microseconds, 86400000000 to a day.
                case Timestamp: kept->integer(c, std::int64_t(bigEndian(v, 8)) + kPostgresEpochDays * 86400000000); break;
                case Numeric: kept->integer(c, binaryNumeric(v)); break;
                default: kept->text(c, v, std::size_t(n));
                }
            }
            kept->endRow();
        } else if (status != PGRES_TUPLES_OK) {
            // An error can follow rows already received. It is only noted here, so that the loop
            // still drains the connection before the throw.
            failure = PQresultErrorMessage(r);
        }
        PQclear(r);
    }
    if (!failure.empty())
        throw std::runtime_error("PostgreSQL: " + failure);
    // A table without rows never shows its types and gives a store with no columns.
    return kept ? std::move(kept) : std::make_unique<KeptColumns>(std::vector<KeptColumns::Kind>{});
}

std::int64_t RawPostgres::count(const QString &table) const
{
    PGresult *r = PQexec(conn_, ("SELECT COUNT(*) FROM " + table.toStdString()).c_str());
    // The number must be parsed before PQclear frees its text. A failed query gives -1.
    const std::int64_t n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : -1;
    PQclear(r);
    return n;
}

} // namespace bench

} // namespace vettrel
