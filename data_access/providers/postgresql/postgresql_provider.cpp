// Provider=PostgreSQL over Qt's QPSQL: Data Source=host[:port] (a path
// starting with / is the server's socket folder), Initial Catalog, User ID,
// Password. Connecting gives up after 5 s (login included), keepalives and
// tcp_user_timeout notice a TCP peer that went away, and a session whose
// server is gone reads broken, so that the connection connects afresh.
#include "data_access/providers/postgresql/pg_session.h"

namespace vettrel {

namespace {

const QString kSource = postgresSource();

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
    auto session = std::make_unique<PgSession>(db, setup, request);
    db = QSqlDatabase();
    return session;
}

} // namespace vettrel
