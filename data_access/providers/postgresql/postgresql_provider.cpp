// Provider=PostgreSQL over the provider's own driver on libpq: Data
// Source=host[:port] (a path starting with / is the server's socket folder),
// Initial Catalog, User ID, Password. Connecting gives up after 5 s (login
// included) and can be cancelled meanwhile, keepalives and
// tcp_user_timeout notice a TCP peer that went away, and a session whose
// server is gone reads broken, so that the connection connects afresh.
#include "data_access/providers/postgresql/pg_session.h"
#include "data_access/providers/provider_module.h"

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
    std::vector<std::pair<QByteArray, QByteArray>> options{
        {"keepalives", "1"}, {"keepalives_idle", "30"}, {"keepalives_interval", "10"}, {"keepalives_count", "3"},
        {"tcp_user_timeout", "30000"}, {"application_name", "vettrel"}};
    // Dates as the values are read (ISO), whatever the server's default;
    // read-only by the server itself: every transaction starts read-only.
    QByteArray serverOptions = "-c datestyle=ISO";
    if (request.readOnly())
        serverOptions += " -c default_transaction_read_only=on";
    options.emplace_back("options", serverOptions);
    QSqlDatabase db = QSqlDatabase::addDatabase(new PgDriver(std::move(options)), uniqueConnectionName(kSource));
    db.setHostName(address.host);
    if (address.port > 0)
        db.setPort(address.port);
    db.setDatabaseName(request.pairs.value(QStringLiteral("Initial Catalog")));
    db.setUserName(request.user());
    db.setPassword(password);
    // Connects on this thread, the progress window pulsed: Cancel ends it.
    if (!db.open())
        throwOpenFailure(db, kSource, password);
    SessionSetup setup{Engine::PostgreSQL, kSource, request.given, request.readOnly(), request.mode,
                       QuoteStyle::Double, true, password};
    auto session = std::make_unique<PgSession>(db, setup, request);
    db = QSqlDatabase();
    return session;
}

} // namespace vettrel

VETTREL_PROVIDER_ENTRY(vettrel_postgresql_provider, .openPostgreSql = &vettrel::openPostgreSql)
