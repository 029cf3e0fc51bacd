#include "bench/bench_data.h"
#include <sqlite3.h>
#include <stdexcept>
#include <string>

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
    int below(int n) { return int(next() % std::uint64_t(n)); }
};

const char *const notes[] = {
    "оплата по договору", "возврат аванса", "поставка материалов", "услуги связи",
    "аренда помещения", "налог на имущество", "премия за квартал", "командировочные расходы",
};

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}
}

void makeTable(const QString &path, const QString &table, std::int64_t rows)
{
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    check(sqlite3_open(file.constData(), &db), db, "open");
    const std::string name = table.toStdString();
    const std::string ddl = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; DROP TABLE IF EXISTS " + name
        + "; CREATE TABLE " + name
        + " (id INTEGER PRIMARY KEY, qty INTEGER, code INTEGER, price REAL, ratio REAL,"
          " name TEXT, note TEXT, amount DECIMAL(12,2)); BEGIN";
    check(sqlite3_exec(db, ddl.c_str(), nullptr, nullptr, nullptr), db, "create");
    sqlite3_stmt *insert = nullptr;
    const std::string sql = "INSERT INTO " + name + " VALUES (?,?,?,?,?,?,?,?)";
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), db, "prepare");
    Random random{std::uint64_t(rows)};
    char word[64], note[128];
    for (std::int64_t id = 1; id <= rows; ++id) {
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int(insert, 2, random.below(1000000));
        if (random.below(20) == 0)
            sqlite3_bind_null(insert, 3);
        else
            sqlite3_bind_int(insert, 3, 100 + random.below(900));
        sqlite3_bind_double(insert, 4, random.below(10000000) / 100.0);
        if (random.below(10) == 0)
            sqlite3_bind_null(insert, 5);
        else
            sqlite3_bind_double(insert, 5, double(random.next() >> 11) / double(1ULL << 53));
        const int length = 5 + random.below(8);
        for (int i = 0; i < length; ++i)
            word[i] = char('a' + random.below(26));
        const int wordLength = length + std::snprintf(word + length, sizeof word - std::size_t(length), " %d",
                                                      random.below(100000));
        sqlite3_bind_text(insert, 6, word, wordLength, SQLITE_TRANSIENT);
        if (random.below(10) == 0) {
            sqlite3_bind_null(insert, 7);
        } else {
            const int n = std::snprintf(note, sizeof note, "%s №%d", notes[random.below(8)], random.below(10000));
            sqlite3_bind_text(insert, 7, note, n, SQLITE_TRANSIENT);
        }
        sqlite3_bind_double(insert, 8, random.below(100000000) / 100.0);
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

} // namespace bench
