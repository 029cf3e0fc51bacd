#pragma once
// The benchmark's sizes and runs, from its arguments.
#include <QString>
#include <QStringList>
#include <vector>

namespace vettrel {

namespace bench {

struct Options {
    qint64 rows = 1000000;     // the client-open tables, on SQLite
    qint64 pgRows = 500000;    // the same tables copied to PostgreSQL (a 1M-row business open takes 10 s today)
    qint64 odbcRows = 200000;  // the tables read through ODBC (Qt's ODBC driver is slow)
    qint64 huge = 10000000, small = 10000; // SQLite server cursor
    qint64 pgHuge = 10000000;  // PostgreSQL server cursor: past the server's JIT threshold
    std::vector<qint64> gridRows{100000, 1000000};
    int runs = 7;
    int rounds = 5; // of the open figures, each side a fresh process a round
    QString dir;
    QStringList only; // figure groups to run; empty: all
};

Options parseOptions(const QStringList &args);

} // namespace bench

} // namespace vettrel
