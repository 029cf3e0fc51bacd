/*
 * Fills SQLite tables with pseudo-random rows and describes each of the two kinds of table for the
 * code that measures them. A generator function opens a TableWriter, which recreates the table and
 * begins a transaction, then binds eight values and calls writeRow for each row, and commits at
 * the end. The random stream is seeded from the row count, so adding, removing or reordering a
 * draw changes the values that follow it. The DataKind objects tie a generator to its PostgreSQL
 * columns and its filter, and these must be kept in step by hand.
 */
#include "bench/bench_data.h"
#include <sqlite3.h>
#include <stdexcept>
#include <algorithm>
#include <cstdio>
#include <string>

namespace vettrel {

namespace bench {
namespace {

// splitmix64: cheap and the same everywhere.
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // n must be positive; the result is 0 to n - 1.
    int below(int n) { return int(next() % std::uint64_t(n)); }
};

const char *const notes[] = {
    "оплата по договору", "возврат аванса", "поставка материалов", "услуги связи",
    "аренда помещения", "налог на имущество", "премия за квартал", "командировочные расходы",
};

void check(int rc, sqlite3 *db, const char *what)
{
    // These three codes are the successes of exec, prepare and step, so one check serves them all.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A table made afresh and filled in one transaction, eight columns a row.
class TableWriter {
public:
    TableWriter(const QString &path, const QString &table, const char *columns)
    {
        const QByteArray file = path.toUtf8();
        check(sqlite3_open(file.constData(), &db_), db_, "open");
        const std::string name = table.toStdString();
        const std::string ddl = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; DROP TABLE IF EXISTS " + name
            + "; CREATE TABLE " + name + " (" + columns + "); BEGIN";
        check(sqlite3_exec(db_, ddl.c_str(), nullptr, nullptr, nullptr), db_, "create");
        const std::string sql = "INSERT INTO " + name + " VALUES (?,?,?,?,?,?,?,?)";
        check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert_, nullptr), db_, "prepare");
    }
    ~TableWriter()
    {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    sqlite3_stmt *insert() const { return insert_; }
    void writeRow()
    {
        // Resetting makes the statement ready for the next row but keeps its bindings: a column
        // that is not bound again repeats the previous row's value, which is why NULLs are bound
        // explicitly.
        check(sqlite3_step(insert_), db_, "insert");
        sqlite3_reset(insert_);
    }
    // Must be called after the last row; the destructor only finalizes the statement and closes
    // the file.
    void commit() { check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_, "commit"); }

private:
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
};
}

void makeTable(const QString &path, const QString &table, std::int64_t rows)
{
    TableWriter writer(path, table,
                       "id INTEGER PRIMARY KEY, qty INTEGER, code INTEGER, price REAL, ratio REAL,"
                       " name TEXT, note TEXT, amount DECIMAL(12,2)");
    sqlite3_stmt *insert = writer.insert();
    // Tables of different sizes have different rows; the smaller is not a prefix of the larger.
    Random random{std::uint64_t(rows)};
    char word[64], note[128];
    for (std::int64_t id = 1; id <= rows; ++id) {
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int(insert, 2, random.below(1000000));
        // About one code in twenty is NULL; the others are 100 to 999.
        if (random.below(20) == 0)
            sqlite3_bind_null(insert, 3);
        else
            sqlite3_bind_int(insert, 3, 100 + random.below(900));
        sqlite3_bind_double(insert, 4, random.below(10000000) / 100.0);
        // Shifting by 11 leaves 53 bits, as many as a double holds exactly, so the ratio is at
        // least 0 and below 1.
        if (random.below(10) == 0)
            sqlite3_bind_null(insert, 5);
        else
            sqlite3_bind_double(insert, 5, double(random.next() >> 11) / double(1ULL << 53));
        // 5 to 12 letters, then a space and up to five digits, such as "kqzab 4821": 18 characters
        // at most in a buffer of 64.
        const int length = 5 + random.below(8);
        for (int i = 0; i < length; ++i)
            word[i] = char('a' + random.below(26));
        const int wordLength = length + std::snprintf(word + length, sizeof word - std::size_t(length), " %d",
                                                      random.below(100000));
        // SQLITE_TRANSIENT makes SQLite copy the text, as the buffer is overwritten for the next
        // row.
        sqlite3_bind_text(insert, 6, word, wordLength, SQLITE_TRANSIENT);
        if (random.below(10) == 0) {
            sqlite3_bind_null(insert, 7);
        } else {
            const int n = std::snprintf(note, sizeof note, "%s №%d", notes[random.below(8)], random.below(10000));
            sqlite3_bind_text(insert, 7, note, n, SQLITE_TRANSIENT);
        }
        sqlite3_bind_double(insert, 8, random.below(100000000) / 100.0);
        writer.writeRow();
    }
    writer.commit();
}

const DataKind &syntheticData()
{
    // Columns 1 and 5 are the zero-based places of qty and name. The filter reads "qty > 250000
    // AND name LIKE 'k*'": about three quarters of the rows pass the number and one in 26 the
    // letter, so roughly 3% pass both.
    static const DataKind kind{QStringLiteral("synthetic"), QStringLiteral("big"), makeTable,
                               QStringLiteral("id bigint PRIMARY KEY, qty integer, code integer, price double precision,"
                                              " ratio double precision, name text, note text, amount numeric(12,2)"),
                               QStringLiteral("qty"), QStringLiteral("name"), 1, 5, 250000, "k"};
    return kind;
}

const DataKind &businessData()
{
    // The threshold of -1 makes the filter depend on the size: 100000 rows give "id > 25000". One
    // of the eight phrases starts with the prefix and a fifth of the comments are NULL, so about a
    // tenth of the rows match the text.
    static const DataKind kind{QStringLiteral("business"), QStringLiteral("biz"), makeBusinessTable,
                               QStringLiteral("id bigint PRIMARY KEY, doc_date date, created timestamp,"
                                              " customer varchar(80), amount numeric(14,2), vat numeric(14,2),"
                                              " comment varchar(500), paid_at timestamp"),
                               QStringLiteral("id"), QStringLiteral("comment"), 0, 6, -1, QByteArray("возврат")};
    return kind;
}

void makeBusinessTable(const QString &path, const QString &table, std::int64_t rows)
{
    TableWriter writer(path, table,
                       "id INTEGER PRIMARY KEY, doc_date DATE, created DATETIME, customer VARCHAR(80),"
                       " amount DECIMAL_TEXT(14,2), vat DECIMAL_TEXT(14,2), comment VARCHAR(500), paid_at DATETIME");
    sqlite3_stmt *insert = writer.insert();
    // The XOR gives this table another random stream than makeTable has for the same row count.
    Random random{std::uint64_t(rows) ^ 0x5eedULL};
    char text[640];
    // Binds what the shared buffer holds at the call, so each text must be formatted and bound
    // before the next is written.
    const auto bindText = [&](int column, int n) { sqlite3_bind_text(insert, column, text, n, SQLITE_TRANSIENT); };
    const auto dateTime = [&](int column, bool withTime) {
        // Years run from 2015 to 2024, and days stop at 28 so that the date exists in every month.
        const int n = withTime ? std::snprintf(text, sizeof text, "20%02d-%02d-%02d %02d:%02d:%02d", 15 + random.below(10),
                                               1 + random.below(12), 1 + random.below(28), random.below(24),
                                               random.below(60), random.below(60))
                               : std::snprintf(text, sizeof text, "20%02d-%02d-%02d", 15 + random.below(10),
                                               1 + random.below(12), 1 + random.below(28));
        bindText(column, n);
    };
    for (std::int64_t id = 1; id <= rows; ++id) {
        sqlite3_bind_int64(insert, 1, id);
        dateTime(2, false);
        dateTime(3, true);
        bindText(4, std::snprintf(text, sizeof text, "ООО «%s» №%d", notes[random.below(8)], random.below(50000)));
        // Whole cents keep the decimal text exact. For 12345 the amount is "123.45"; the sixth
        // taken below is 2057 cents, written as "20.57".
        const int cents = random.below(100000000);
        bindText(5, std::snprintf(text, sizeof text, "%d.%02d", cents / 100, cents % 100));
        if (random.below(5) == 0)
            sqlite3_bind_null(insert, 6);
        else
            bindText(6, std::snprintf(text, sizeof text, "%d.%02d", cents / 600, (cents / 6) % 100));
        if (random.below(5) == 0) {
            sqlite3_bind_null(insert, 7);
        } else { // a few hundred characters of mixed Cyrillic and Latin words
            // The target of 150 to 499 counts bytes, and a Cyrillic letter takes two. The last
            // piece starts at byte 498 at the latest and adds at most 51, so the text fits the
            // 640-byte buffer.
            const int target = 150 + random.below(350);
            int n = 0;
            while (n < target) {
                const char *word = notes[random.below(8)];
                n += std::snprintf(text + n, sizeof text - std::size_t(n), "%s %d; ", word, random.below(1000));
            }
            bindText(7, std::min(n, int(sizeof text) - 1));
        }
        if (random.below(3) == 0)
            sqlite3_bind_null(insert, 8);
        else
            dateTime(8, true);
        writer.writeRow();
    }
    writer.commit();
}

} // namespace bench

} // namespace vettrel
