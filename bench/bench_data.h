#pragma once
// The benchmark's own data: tables of eight columns (whole numbers, reals,
// two texts, a decimal, some NULLs) written into a SQLite file, the same
// rows for the same seed on every run.
#include <QString>
#include <cstdint>

namespace vettrel {

namespace bench {

// Creates `table` with `rows` rows in the SQLite file at `path`.
void makeTable(const QString &path, const QString &table, std::int64_t rows);

// Creates `table` with `rows` rows as a business program keeps them: a
// date, date-times (one often NULL), a customer name, two money columns as
// DECIMAL_TEXT (one with NULLs) and a comment of a few hundred characters.
void makeBusinessTable(const QString &path, const QString &table, std::int64_t rows);

// One of the two kinds of data every figure is measured on.
struct DataKind {
    QString label;  // as the table shows it
    QString prefix; // of its tables' names: prefix_ROWS
    void (*make)(const QString &path, const QString &table, std::int64_t rows);
    QString postgresColumns; // the same columns in PostgreSQL's types
    // The filter: "number > threshold AND text LIKE 'prefix*'", as the
    // dataset's criteria, as SQL, and the two columns a plain loop reads.
    QString numberName, textName;
    int numberColumn, textColumn;
    std::int64_t threshold; // negative: a quarter of the rows
    QByteArray textPrefix;

    std::int64_t thresholdFor(std::int64_t rows) const { return threshold >= 0 ? threshold : rows / 4; }
    QString filterText(std::int64_t rows) const
    {
        return QStringLiteral("%1 > %2 AND %3 LIKE '%4*'").arg(numberName).arg(thresholdFor(rows)).arg(textName,
                                                                                                      QString::fromUtf8(textPrefix));
    }
    QString filterWhere(std::int64_t rows) const { return filterText(rows).replace(u'*', u'%'); }

    QString table(std::int64_t rows) const { return prefix + QStringLiteral("_%1").arg(rows); }
    // Each table in a file of its own, so that the file's size is the table's.
    QString file(const QString &dir, std::int64_t rows) const { return dir + u'/' + table(rows) + QStringLiteral(".db"); }
};

const DataKind &syntheticData();
const DataKind &businessData();

} // namespace bench

} // namespace vettrel
