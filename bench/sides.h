#pragma once
// The things the figures compare: the engine's own read loop and counting,
// Qt's query model, and the data-access components over the same file.
#include "data_access/tadoconnection.h"
#include "data_access/tadotable.h"
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>
#include <QByteArray>

struct sqlite3;

namespace vettrel {

namespace bench {

class KeptColumns;

// SQLite through its C interface, as a program without any layer would read.
class RawSqlite {
public:
    // Opened as Qt's driver opens (no per-connection mutex) unless `locking`.
    explicit RawSqlite(const QString &path, bool locking = false);
    ~RawSqlite();
    // The values' own bytes: 8 a number, a text its UTF-8 bytes, NULL none.
    // The floor under any copy of the table in memory.
    std::uint64_t valueBytes(const QString &table) const;
    // The same-work reference: every value kept as the store keeps it, by
    // the column's declared type (whole numbers, reals, texts' bytes; dates,
    // date-times and DECIMAL_TEXT money parsed; DECIMAL reals as scaled
    // integers).
    std::unique_ptr<KeptColumns> keepAll(const QString &table) const;
    std::int64_t count(const QString &table, const char *where) const;
    struct NumberAndText {
        std::int64_t number;
        QByteArray text;
        bool null; // the text is NULL
    };
    // Two columns of every row, as a program would hold them in memory.
    std::vector<NumberAndText> twoColumns(const QString &table, int numberColumn, int textColumn) const;

private:
    sqlite3 *db_ = nullptr;
};

// A Qt connection of its own on the file, for QSqlQueryModel.
class QtSqlite {
public:
    explicit QtSqlite(const QString &path);
    ~QtSqlite();
    QSqlDatabase database() const { return QSqlDatabase::database(name_); }

private:
    QString name_;
};

QString sqliteConnectionString(const QString &path);

// The shared connection (read-only), and tables linked to it.
class Components {
public:
    explicit Components(const QString &connectionString);
    std::unique_ptr<TADOTable> table(const QString &name, TCursorLocation location) const;

private:
    std::unique_ptr<TADOConnection> connection_;
};

} // namespace bench

} // namespace vettrel
