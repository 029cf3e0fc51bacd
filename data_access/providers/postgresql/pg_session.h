#pragma once
// A PostgreSQL session over Qt's QPSQL, with libpq for what the driver does
// not tell (base tables by number, exact times, cancel, a lost connection)
// and for reading rows: a client open as one result parsed from libpq's
// text, a server cursor on a session of its own.
#include "data_access/providers/providers.h"
#include "data_access/providers/qt_session.h"
#include <libpq-fe.h>
#include <atomic>
#include <memory>

namespace vettrel {

struct WaitingCallStops;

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
    bool runWaiting(QSqlQuery &query, const std::function<bool()> &call, Wait wait) override;
    void resolveBaseTables(QList<ColumnDescription> &columns, const CursorRequest &statement) const override;
    bool namesCaseSensitive() const override { return true; }
    QVariant exactValue(const QSqlQuery &query, int column) const override;
    QVariant bindable(const QVariant &value) const override;

    // Qt's record of a whole result would look each table's name up with a
    // query of its own: the columns are read off the result instead.
    QList<ColumnDescription> describeColumns(const QSqlQuery &query, bool exactDecimals) const override;
    bool readsWholeResultsForwardOnly() const override { return false; }
    std::unique_ptr<RowCursor> openCursor(const std::shared_ptr<QSqlQuery> &query) override;
    std::shared_ptr<QSqlQuery> declareCursor(const CursorRequest &request, StatementTrace &trace) override;

    // libpq's connection behind the driver; nullptr once closed.
    PGconn *connection() const;

protected:
    void adjustColumn(ColumnDescription &column, const QSqlField &field, int index, const QSqlQuery &query) const override;

private:
    static void waitForRow(PGconn *pg);
    static WaitingCallStops stops(PGconn *pg);

    OpenRequest request_;
    mutable PGconn *pg_ = nullptr;
    // Set once a server cursor's session failed (lost the server, or could
    // not reach it): this one may have lost it too, which its socket tells
    // as soon as the server's end of it is closed.
    std::shared_ptr<std::atomic<bool>> cursorLost_ = std::make_shared<std::atomic<bool>>(false);
};

// The result a QPSQL query holds now; nullptr for another driver's query.
const PGresult *pgResultOf(const QSqlQuery &query);
// The type Qt's driver gives the values of a type oid.
QMetaType qtTypeOfOid(int oid);

} // namespace vettrel
