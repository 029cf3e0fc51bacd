#pragma once
// Qt SQL's driver interface over libpq, so that every statement the program
// runs on PostgreSQL (the components' QSqlQuery, transactions, catalog
// lookups) is sent asynchronously and waited for on this thread (pg_wait.h)
// with the progress window and Cancel. Values read as Qt's QPSQL reads them.
// A text of several statements runs as one simple query, each statement's
// result read; one that fails fails the text, naming the statement and
// what was kept of the ones before.
#include "data_access/providers/postgresql/pg_wait.h"
#include <QSqlDriver>
#include <QSqlQuery>
#include <QHash>
#include <QSqlResult>
#include <memory>

namespace vettrel {

class PgResult;

class PgDriver : public QSqlDriver {
public:
    // `extra`: further libpq keywords (keepalives, options...) for every connect.
    explicit PgDriver(std::vector<std::pair<QByteArray, QByteArray>> extra);
    ~PgDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;
    QVariant handle() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;

    PGconn *connection() const { return pg_; }
    // libpq's transaction state; while a stream's rows are still coming,
    // the state before its statement (one query changes it only to failed
    // inside a transaction, which is in one still).
    PGTransactionStatusType transactionStatus() const;
    const std::shared_ptr<const PgLogin> &login() const { return login_; }

    // A streamed result holds the connection until its last row: another
    // statement first reads the rest of it (the result then fails as
    // dropped), and one let go half read is read when the next one goes,
    // stopped first when `stopRest` (its rows are not wanted) outside a
    // transaction.
    void streamStarted(PgResult *owner, PGTransactionStatusType before)
    {
        streamOwner_ = owner;
        beforeStream_ = before;
    }
    void streamEnded(PgResult *owner);
    void streamAbandoned(PgResult *owner, bool stopRest);
    void settleBefore(const PgResult *next);

private:
    bool runCommand(const QString &sql, const char *expectedTag);

    std::vector<std::pair<QByteArray, QByteArray>> extra_;
    PGconn *pg_ = nullptr;
    std::shared_ptr<const PgLogin> login_;
    PgResult *streamOwner_ = nullptr;
    bool abandoned_ = false;
    bool stopAbandoned_ = false;
    PGTransactionStatusType beforeStream_ = PQTRANS_IDLE;
};

class PgResult : public QSqlResult {
    friend class PgDriver;

public:
    explicit PgResult(const PgDriver *driver);
    ~PgResult() override;

    // The result the rows are read from now: the whole last one, or the
    // current row's of a stream; nullptr before a statement ran.
    const PGresult *pgResult() const { return result_; }
    QVariant handle() const override;

    // Reads the rest of a stream the driver needs for another statement.
    void dropStream();
    // A stream let go before its end is then stopped on the server rather
    // than read to its end (a client open that failed or was cancelled).
    void stopRestWhenLetGo() { restUnwanted_ = streaming_; }

protected:
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    // Named values are kept here by name: Qt's own keeping reads the text
    // without dollar quotes and drops a value whose name it missed there.
    void bindValue(const QString &placeholder, const QVariant &value, QSql::ParamType type) override;
    using QSqlResult::bindValue;
    bool exec() override;
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool fetch(int row) override;
    bool fetchNext() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    struct Parameters;
    bool run(const QString &sql, const Parameters *parameters);
    bool nextStreamed();
    void clearResult();
    void failWith(const QString &text, const QString &state);
    PgDriver *pgDriver() const;

    QHash<QString, QVariant> named_; // by the name in lower case, without its colon
    PGresult *result_ = nullptr;
    bool streaming_ = false;  // rows come one result each, result_ the current
    bool firstHeld_ = false;  // result_ is the stream's first row, not yet fetched
    bool restUnwanted_ = false;
};

// The result a query of this driver holds now; nullptr for another driver's query.
const PGresult *pgResultOf(const QSqlQuery &query);
// PgResult::stopRestWhenLetGo of a query of this driver.
void stopRestWhenLetGo(const QSqlQuery &query);
// The type Qt's driver gives the values of a type oid.
QMetaType qtTypeOfOid(int oid);

} // namespace vettrel
