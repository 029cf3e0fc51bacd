#pragma once
// The things the figures compare: the engine's own read loop and counting,
// Qt's query model, and the data-access components over the same file.
#include "data_access/ado_connection.h"
#include "data_access/ado_table.h"
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <memory>

struct sqlite3;

namespace bench {

// SQLite through its C interface, as a program without any layer would read.
class RawSqlite {
public:
    explicit RawSqlite(const QString &path);
    ~RawSqlite();
    // Steps through every row reading every column; returns a checksum.
    std::uint64_t readAll(const QString &table) const;
    std::int64_t count(const QString &table, const char *where) const;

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

// The shared connection on the file, and tables linked to it.
class Components {
public:
    explicit Components(const QString &path);
    std::unique_ptr<TADOTable> table(const QString &name, TCursorLocation location) const;

private:
    std::unique_ptr<TADOConnection> connection_;
};

} // namespace bench
