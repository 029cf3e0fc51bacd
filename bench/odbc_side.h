#pragma once
// ODBC through the driver manager's C interface, as a program without any
// layer would read: columns bound once, one SQLFetch per row.
#include <QString>
#include <cstdint>

namespace vettrel {

namespace bench {

// The drivers and DSN scripts/bench.sh registers for this run ("" when none).
QString odbcSqliteDriver();
QString odbcPostgresDsn();

class RawOdbc {
public:
    explicit RawOdbc(const QString &connectionString); // throws when the driver refuses
    ~RawOdbc();
    RawOdbc(const RawOdbc &) = delete;
    RawOdbc &operator=(const RawOdbc &) = delete;
    // SELECT * with every column bound (whole numbers and reals as such,
    // everything else as text); returns a checksum of what was fetched.
    std::uint64_t readAll(const QString &table) const;

private:
    void *env_ = nullptr;
    void *dbc_ = nullptr;
};

} // namespace bench

} // namespace vettrel
