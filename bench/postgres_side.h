#pragma once
// PostgreSQL through libpq, as a program without any layer would read it,
// and the throwaway server's parameters that scripts/bench.sh exports.
#include <QString>
#include <cstdint>
#include <memory>

struct pg_conn;

namespace vettrel {

namespace bench {

class KeptColumns;

// True when scripts/bench.sh started a server for this run.
bool postgresAvailable();
// The components' connection string to that server.
QString postgresConnectionString();

class RawPostgres {
public:
    RawPostgres(); // throws when the server cannot be reached
    ~RawPostgres();
    RawPostgres(const RawPostgres &) = delete;
    RawPostgres &operator=(const RawPostgres &) = delete;

    void exec(const QString &sql) const;
    // Copies `table` of the SQLite file at `sqlitePath` into a new table
    // made by `createSql`, with COPY.
    void copyFromSqlite(const QString &sqlitePath, const QString &table, const QString &createSql) const;
    std::int64_t count(const QString &table) const;
    // The same-work reference: SELECT * in single-row mode, each row's
    // values kept as the store keeps them as it arrives, in text or in
    // binary format.
    std::unique_ptr<KeptColumns> keepAll(const QString &table, bool binary) const;

private:
    pg_conn *conn_ = nullptr;
};

} // namespace bench

} // namespace vettrel
