#pragma once
// A PostgreSQL session over the provider's own Qt driver on libpq
// (pg_driver.h), which runs every statement without a thread; libpq also
// tells base tables by number, exact times and a lost connection, and
// reads rows: a client open streamed row by row from libpq's text, a
// server cursor on a session of its own.
#include "data_access/providers/postgresql/pg_driver.h"
#include "data_access/providers/providers.h"
#include "data_access/providers/qt_session.h"
#include <libpq-fe.h>
#include <atomic>
#include <memory>

namespace vettrel {

// The source PostgreSQL's refusals and journal rows name.
inline QString postgresSource() { return QStringLiteral("PostgreSQL"); }

class PgSession : public QtSession {
public:
    // `request` opens the sessions of this one's server cursors the same way.
    PgSession(QSqlDatabase db, SessionSetup setup, OpenRequest request);

    bool hasDollarQuotes() const override { return true; }
    bool isBroken() const override;
    bool inTransaction() const override;
    std::optional<QString> rowLockClause() const override { return QStringLiteral(" FOR UPDATE"); }
    RowIdentity rowIdentity(const QString &table) const override;
    // pg_class and pg_attribute; the table found by to_regclass of its bound name.
    QList<CatalogTable> catalogTables() const override;
    QList<CatalogColumn> catalogColumns(const CatalogTable &table) const override;
    void resolveBaseTables(QList<ColumnDescription> &columns, const CursorRequest &statement) const override;
    bool namesCaseSensitive() const override { return true; }
    QVariant exactValue(const QSqlQuery &query, int column) const override;
    QVariant bindable(const QVariant &value) const override;
    std::optional<qsizetype> failurePosition(const QSqlQuery &failed, const QString &sql, bool prepared) const override;

    // The columns are read off libpq's result: the base table by number.
    QList<ColumnDescription> describeColumns(const QSqlQuery &query, bool exactDecimals) const override;
    // A client open streams its rows into the store as they arrive.
    bool readsWholeResultsForwardOnly() const override { return true; }
    std::unique_ptr<RowCursor> openCursor(const std::shared_ptr<QSqlQuery> &query) override;
    std::shared_ptr<QSqlQuery> declareCursor(const CursorRequest &request, StatementTrace &trace) override;

    // libpq's connection behind the driver; nullptr once closed.
    PGconn *connection() const;

private:
    const PgDriver *pgDriver() const; // nullptr once closed
    OpenRequest request_;
    // A server open found no cursor for its text: the next cursor opened
    // reads its stream here.
    bool serverStream_ = false;
    // Set once a server cursor's session failed (lost the server, or could
    // not reach it): this one may have lost it too, which its socket tells
    // as soon as the server's end of it is closed.
    std::shared_ptr<std::atomic<bool>> cursorLost_ = std::make_shared<std::atomic<bool>>(false);
};

// PG_DIAG_STATEMENT_POSITION of a failed result as a 0-based index into the
// text that was sent (pg_error_position.cpp).
std::optional<qsizetype> statementPosition(const PGresult *result, const QString &sent);

} // namespace vettrel
