#pragma once
// The benchmark's own data: tables of eight columns (whole numbers, reals,
// two texts, a decimal, some NULLs) written into a SQLite file, the same
// rows for the same seed on every run.
#include <QString>
#include <cstdint>

namespace bench {

// Creates `table` with `rows` rows in the SQLite file at `path`.
void makeTable(const QString &path, const QString &table, std::int64_t rows);

// The filter both sides apply: the dataset's criteria text and the same
// condition as an SQL WHERE clause.
inline const char *filterText() { return "qty > 250000 AND name LIKE 'k*'"; }
inline const char *filterWhere() { return "qty > 250000 AND name LIKE 'k%'"; }

} // namespace bench
