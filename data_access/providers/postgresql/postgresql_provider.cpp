// Provider=PostgreSQL over Qt's QPSQL: Data Source=host[:port] (a path
// starting with / is the server's socket folder), Initial Catalog, User ID,
// Password. Connecting gives up after 5 s (login included), keepalives and
// tcp_user_timeout notice a TCP peer that went away, and a session whose
// server is gone reads broken, so that the connection connects afresh.
#include "data_access/precise_time.h"
#include "data_access/providers/providers.h"
#include "data_access/providers/qt_session.h"
#include "data_access/providers/waiting_call.h"
#include "data_access/statement_trace.h"
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

const QString kSource = QStringLiteral("PostgreSQL");
constexpr int kNumericOid = 1700;
constexpr int kTimeOid = 1083;
constexpr int kTimestampOid = 1114;
constexpr int kTimestampTzOid = 1184;
constexpr int kTimeTzOid = 1266;

bool isTimeOid(int oid)
{
    return oid == kTimestampOid || oid == kTimestampTzOid || oid == kTimeOid || oid == kTimeTzOid;
}

struct PgAddress {
    QString host;
    int port = -1;
};

PgAddress parseAddress(const QString &dataSource, const QString &portKey)
{
    PgAddress a;
    QString s = dataSource.trimmed();
    if (s.startsWith(u'[')) { // [IPv6]:port
        const qsizetype close = s.indexOf(u']');
        if (close > 0) {
            a.host = s.mid(1, close - 1);
            const QString rest = s.mid(close + 1);
            if (rest.startsWith(u':'))
                a.port = rest.mid(1).toInt();
            s.clear();
        }
    }
    if (!s.isEmpty()) {
        const qsizetype colon = s.lastIndexOf(u':');
        bool ok = false;
        const int port = colon >= 0 ? s.mid(colon + 1).toInt(&ok) : 0;
        // "host:port"; a bare IPv6 address has several colons and no port.
        if (ok && s.indexOf(u':') == colon) {
            a.host = s.left(colon);
            a.port = port;
        } else {
            a.host = s;
        }
    }
    bool ok = false;
    const int explicitPort = portKey.trimmed().toInt(&ok);
    if (ok)
        a.port = explicitPort;
    return a;
}

class PgSession : public QtSession {
public:
    using QtSession::QtSession;

    bool hasDollarQuotes() const override { return true; }

    bool isBroken() const override
    {
        PGconn *pg = connection();
        return pg && PQstatus(pg) == CONNECTION_BAD;
    }

    bool inTransaction() const override
    {
        PGconn *pg = connection();
        const PGTransactionStatusType status = pg ? PQtransactionStatus(pg) : PQTRANS_UNKNOWN;
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
    }

    // The name goes to to_regclass as a bound text, so the server parses it
    // as a name and nothing else; the key comes from pg_index by the oid.
    RowIdentity rowIdentity(const QString &table) const override
    {
        QSqlQuery q = newQuery(false, true);
        q.prepare(QStringLiteral("SELECT c.oid, c.relkind FROM pg_class c WHERE c.oid = to_regclass(?)"));
        q.addBindValue(table);
        if (!q.exec() || !q.next())
            return {};
        const qlonglong oid = q.value(0).toLongLong();
        const QString kind = q.value(1).toString();
        q.finish();
        RowIdentity out;
        // A partitioned table's ctid repeats across its partitions.
        out.rowId = kind == u"r" ? QStringLiteral("ctid") : QString();
        out.returning = kind == u"r" || kind == u"p";
        q.prepare(QStringLiteral("SELECT a.attname FROM pg_index i "
                                 "CROSS JOIN LATERAL unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, n) "
                                 "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
                                 "WHERE i.indrelid = ? AND i.indisprimary ORDER BY k.n"));
        q.addBindValue(oid);
        if (q.exec())
            while (q.next())
                out.key << q.value(0).toString();
        return out;
    }

    bool runWaiting(QSqlQuery &, const std::function<bool()> &call, Wait wait) override
    {
        PGconn *pg = connection();
        if (!pg || !StatementTrace::anyWorking())
            return call();
        if (wait == Wait::Fetch) {
            waitForRow(pg);
            return call();
        }
        // QPSQL's exec sends and then blocks in libpq: a worker waits there.
        return waitOnWorker(call, stops(pg));
    }

    // Names the tables libpq numbered (adjustColumn) from the catalog.
    void resolveBaseTables(QList<ColumnDescription> &columns) const override
    {
        QSqlQuery q = newQuery(false, true);
        q.prepare(QStringLiteral("SELECT n.nspname, c.relname, a.attname FROM pg_class c "
                                 "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "JOIN pg_attribute a ON a.attrelid = c.oid WHERE c.oid = ? AND a.attnum = ?"));
        for (ColumnDescription &c : columns) {
            if (c.baseTableOid == 0 || !c.baseTable.isEmpty())
                continue;
            q.addBindValue(qlonglong(c.baseTableOid));
            q.addBindValue(c.baseColumnNumber);
            if (q.exec() && q.next()) {
                c.baseSchema = q.value(0).toString();
                c.baseTable = q.value(1).toString();
                c.baseColumn = q.value(2).toString();
            }
            q.finish();
        }
    }

protected:
    void adjustColumn(ColumnDescription &column, const QSqlField &field, int index, const QSqlQuery &query) const override
    {
        // libpq names the base table by number; Qt's own lookup of the name
        // runs a second query, which a streamed result refuses. The number
        // is named when a write needs it (resolveBaseTables).
        const QVariant h = query.result() ? query.result()->handle() : QVariant();
        if (qstrcmp(h.typeName(), "pg_result*") == 0) {
            const PGresult *result = *static_cast<PGresult *const *>(h.constData());
            column.baseTable.clear();
            column.baseTableOid = PQftable(result, index);
            column.baseColumnNumber = PQftablecol(result, index);
        }
        if (field.typeID() == kNumericOid) {
            column.type = ftBCD;
            column.scale = reportedScale(field);
        }
        column.exactText = isTimeOid(field.typeID()); // Qt reads them to the millisecond
    }

    // The server's text of a time value, kept beside Qt's reading of it when
    // it holds more than milliseconds or a zone Qt's value drops.
    QVariant exactValue(const QSqlQuery &query, int column) const override
    {
        const QVariant qt = query.value(column);
        const QVariant h = query.result() ? query.result()->handle() : QVariant();
        if (qt.isNull() || qstrcmp(h.typeName(), "pg_result*") != 0)
            return qt;
        const PGresult *result = *static_cast<PGresult *const *>(h.constData());
        if (!result || !isTimeOid(int(PQftype(result, column))))
            return qt;
        // A streamed (single-row) result holds the current row alone.
        const int row = PQntuples(result) == 1 ? 0 : query.at();
        if (row < 0 || row >= PQntuples(result) || PQgetisnull(result, row, column))
            return qt;
        const QString text = QString::fromUtf8(PQgetvalue(result, row, column));
        // A QTime cannot hold the zone of a time with time zone either.
        const bool zoneLost = qt.typeId() == QMetaType::QTime && (text.contains(u'+') || text.contains(u'-'));
        if (!hasSubMillisecondDigits(text) && !zoneLost)
            return qt;
        return QVariant::fromValue(PreciseTime{qt, text});
    }

private:
    // Until the next row of a streamed result has arrived, without a thread:
    // the socket is polled and the progress window pulsed. A failed
    // connection ends the wait; the fetch then reports why.
    static void waitForRow(PGconn *pg)
    {
        if (!PQisBusy(pg))
            return; // the common case: libpq holds the row already
        CancelOnPulse stopper(stops(pg));
        while (PQisBusy(pg)) {
            pollfd p{PQsocket(pg), POLLIN, 0};
            ::poll(&p, 1, 10);
            if (!PQconsumeInput(pg))
                return;
            stopper.pulse();
        }
    }

    // The cancel object is taken before any worker uses the connection.
    // PQcancel waits for the server's answer, which a suspended server never
    // gives: it goes from a thread of its own that shares the object.
    static WaitingCallStops stops(PGconn *pg)
    {
        std::shared_ptr<PGcancel> cancel(PQgetCancel(pg), PQfreeCancel);
        return {[cancel] {
                    if (!cancel)
                        return;
                    std::thread([cancel] {
                        char error[256];
                        PQcancel(cancel.get(), error, sizeof error);
                    }).detach();
                },
                // A server that does not answer the cancel (suspended,
                // unreachable) loses the connection instead.
                [pg] { ::shutdown(PQsocket(pg), SHUT_RDWR); }};
    }

    PGconn *connection() const
    {
        const QSqlDatabase &db = qtDatabase();
        if (!db.isValid())
            return nullptr; // closed
        // The driver keeps one PGconn from open to close.
        if (!pg_) {
            const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
            if (qstrcmp(h.typeName(), "pg_conn*") == 0) // what Qt names PGconn*
                pg_ = *static_cast<PGconn *const *>(h.constData());
        }
        return pg_;
    }

    mutable PGconn *pg_ = nullptr;
};

} // namespace

std::unique_ptr<Session> openPostgreSql(const OpenRequest &request)
{
    const PgAddress address =
        parseAddress(request.pairs.value(QStringLiteral("Data Source")), request.pairs.value(QStringLiteral("Port")));
    const QString password = request.password();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), uniqueConnectionName(kSource));
    db.setHostName(address.host);
    if (address.port > 0)
        db.setPort(address.port);
    db.setDatabaseName(request.pairs.value(QStringLiteral("Initial Catalog")));
    db.setUserName(request.user());
    db.setPassword(password);
    QStringList options{QStringLiteral("connect_timeout=5"), QStringLiteral("keepalives=1"),
                        QStringLiteral("keepalives_idle=30"), QStringLiteral("keepalives_interval=10"),
                        QStringLiteral("keepalives_count=3"), QStringLiteral("tcp_user_timeout=30000"),
                        QStringLiteral("application_name=vettrel")};
    // Read-only by the server itself: every transaction of the session starts read-only.
    if (request.readOnly())
        options.append(QStringLiteral("options='-c default_transaction_read_only=on'"));
    db.setConnectOptions(options.join(u';'));
    openOrThrow(db, kSource, password);
    SessionSetup setup{Engine::PostgreSQL, kSource, request.given, request.readOnly(), request.mode,
                       QuoteStyle::Double, true, password};
    auto session = std::make_unique<PgSession>(db, setup);
    db = QSqlDatabase();
    return session;
}
