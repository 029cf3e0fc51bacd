#pragma once
// ODBC through the driver manager's C interface, as a program without any
// layer would read: columns bound once to row arrays.
#include <QString>
#include <cstdint>
#include <memory>

namespace vettrel {

namespace bench {

class KeptColumns;

// The drivers and DSN scripts/bench.sh registers for this run ("" when none).
QString odbcSqliteDriver();
QString odbcPostgresDsn();

class RawOdbc {
public:
    explicit RawOdbc(const QString &connectionString); // throws when the driver refuses
    ~RawOdbc();
    RawOdbc(const RawOdbc &) = delete;
    RawOdbc &operator=(const RawOdbc &) = delete;
    // The same-work reference: SELECT * bound as the component binds it
    // (whole numbers, reals, dates; texts as UTF-8; times and decimals as
    // their text), a row array of its size per SQLFetch, every value kept
    // as the store keeps it.
    std::unique_ptr<KeptColumns> keepAll(const QString &table) const;

private:
    void *env_ = nullptr;
    void *dbc_ = nullptr;
    int rowsPerTrip_ = 0;
};

} // namespace bench

} // namespace vettrel
