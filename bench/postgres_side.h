#pragma once
// PostgreSQL through libpq, as a program without any layer would read it,
// and the throwaway server's parameters that scripts/bench.sh exports.
#include <QString>
#include <cstdint>

struct pg_conn;

namespace vettrel {

namespace bench {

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
    // One PQexec of SELECT *, every value read and parsed from its text as
    // its type asks (numbers, dates, times); returns a checksum.
    std::uint64_t readAll(const QString &table) const;
    std::int64_t count(const QString &table) const;

private:
    pg_conn *conn_ = nullptr;
};

} // namespace bench

} // namespace vettrel
