/*
 * Implements the readers that the benchmark compares on the same SQLite file: plain loops over the
 * C interface, a Qt SQL connection, and the data-access components. The raw reader prepares a
 * statement in each call, steps through it and finalizes it, so its calls share nothing but the
 * open database. The Qt and component classes open their connection in the constructor and hand
 * out a database handle or linked tables for the caller to use.
 */
#include "bench/sides.h"
#include "bench/kept_columns.h"
#include <QSqlError>
#include <sqlite3.h>
#include <cmath>
#include <stdexcept>

namespace vettrel {

namespace bench {

RawSqlite::RawSqlite(const QString &path, bool locking)
{
    // Qt's driver opens without the per-connection mutex; so does the fair reference.
    const int flags = SQLITE_OPEN_READONLY | (locking ? 0 : SQLITE_OPEN_NOMUTEX);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
}

RawSqlite::~RawSqlite() { sqlite3_close(db_); }

// Each number counts 8 bytes however short SQLite stores it: a row of 7, 2.5, NULL and "abc" adds
// 8 + 8 + 0 + 3 = 19.
std::uint64_t RawSqlite::valueBytes(const QString &table) const
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db_, ("SELECT * FROM " + table.toStdString()).c_str(), -1, &st, nullptr);
    std::uint64_t bytes = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: bytes += 8; break;
            case SQLITE_NULL: break;
            default: bytes += std::uint64_t(sqlite3_column_bytes(st, c));
            }
        }
    }
    sqlite3_finalize(st);
    return bytes;
}

std::unique_ptr<KeptColumns> RawSqlite::keepAll(const QString &table) const
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db_, ("SELECT * FROM " + table.toStdString()).c_str(), -1, &st, nullptr);
    const int columns = sqlite3_column_count(st);
    std::vector<KeptColumns::Kind> kinds;
    std::vector<bool> scaled; // DECIMAL(p,2) held as reals: kept as cents
    for (int c = 0; c < columns; ++c) {
        // Matching is by prefix, so order matters: DATETIME is tested before DATE, which it also
        // starts with. The open bracket in "DECIMAL(" keeps DECIMAL_TEXT columns out of the
        // scaling, as their values arrive as text.
        const QByteArray type = QByteArray(sqlite3_column_decltype(st, c)).toUpper();
        using Kind = KeptColumns::Kind;
        scaled.push_back(type.startsWith("DECIMAL("));
        kinds.push_back(type.startsWith("INT") ? Kind::Integer
                        : type.startsWith("REAL") ? Kind::Real
                        : type.startsWith("DATETIME") ? Kind::DateTime
                        : type.startsWith("DATE") ? Kind::Date
                        : type.startsWith("DECIMAL") ? Kind::Decimal
                                                     : Kind::Text);
    }
    auto kept = std::make_unique<KeptColumns>(kinds);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL: kept->null(c); break;
            case SQLITE_INTEGER: kept->integer(c, sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(st, c);
                // Keeps the scale in the low byte, as the PostgreSQL side does: 12.34 becomes 1234
                // * 256 + 2 = 315906. Rounding is needed because the product with 100 may fall
                // just beside the whole number.
                if (scaled[std::size_t(c)])
                    kept->integer(c, std::llround(v * 100) * 256 + 2);
                else
                    kept->real(c, v);
                break;
            }
            default:
                // Texts, including dates and money stored as text, are handed over with their
                // length for the store to convert by the column's kind.
                kept->fromText(c, reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                               std::size_t(sqlite3_column_bytes(st, c)));
            }
        }
        kept->endRow();
    }
    sqlite3_finalize(st);
    return kept;
}

// `where` is put into the SQL as it stands and must be a complete condition; "1" counts every row.
// The result is -1 when no row comes back.
std::int64_t RawSqlite::count(const QString &table, const char *where) const
{
    sqlite3_stmt *st = nullptr;
    const std::string sql = "SELECT COUNT(*) FROM " + table.toStdString() + " WHERE " + where;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

std::vector<RawSqlite::NumberAndText> RawSqlite::twoColumns(const QString &table, int numberColumn, int textColumn) const
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db_, ("SELECT * FROM " + table.toStdString()).c_str(), -1, &st, nullptr);
    std::vector<NumberAndText> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Read before the text is fetched, and kept apart because NULL and an empty text both give
        // an empty array.
        const bool null = sqlite3_column_type(st, textColumn) == SQLITE_NULL;
        rows.push_back({sqlite3_column_int64(st, numberColumn),
                        QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, textColumn)),
                                   sqlite3_column_bytes(st, textColumn)),
                        null});
    }
    sqlite3_finalize(st);
    return rows;
}

// The connection name is fixed, and Qt replaces a connection added under a name in use, so only
// one of these objects may exist at a time.
QtSqlite::QtSqlite(const QString &path) : name_(QStringLiteral("bench-qt"))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw std::runtime_error("Qt cannot open " + path.toStdString() + ": " + db.lastError().text().toStdString());
}

QtSqlite::~QtSqlite()
{
    // The temporary handle is gone at the end of this statement, as Qt wants no handle in use when
    // the connection is removed. Models and handles made from database() must be gone by then too.
    QSqlDatabase::database(name_).close();
    QSqlDatabase::removeDatabase(name_);
}

QString sqliteConnectionString(const QString &path) { return QStringLiteral("Provider=SQLite;Data Source=") + path; }

// The connection string and the read mode are set before Open so that they apply to the connection
// it makes.
Components::Components(const QString &connectionString) : connection_(std::make_unique<TADOConnection>())
{
    connection_->setName(QStringLiteral("ADOConnection1"));
    connection_->setConnectionString(connectionString);
    connection_->setMode(cmRead);
    connection_->Open();
}

// The table is returned unopened, so the caller can still set it up before calling Open. It is
// linked to the connection owned here, so this object has to outlive its use.
std::unique_ptr<TADOTable> Components::table(const QString &name, TCursorLocation location) const
{
    auto t = std::make_unique<TADOTable>();
    t->setName(QStringLiteral("ADOTable1"));
    t->setConnection(connection_.get());
    t->setTableName(name);
    t->setCursorLocation(location);
    return t;
}

} // namespace bench

} // namespace vettrel
