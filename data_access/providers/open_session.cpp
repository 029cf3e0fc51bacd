/*
 * Picks the provider that opens a connection string and, for components, wraps that opening in a
 * trace. openTracedSession starts the trace with a text that leaves out the password, calls
 * openSession, and passes a failure through the trace before it is thrown on. openSession reads
 * the Provider key and hands one OpenRequest to the first branch that matches.
 */
#include "data_access/providers/open_session.h"
#include "data_access/providers/providers.h"
#include "data_access/errors.h"
#include "data_access/providers/sqlserver_address.h"
#include "data_access/statement_trace.h"

namespace vettrel {

namespace {
bool isSqlServerProvider(const QString &provider)
{
    // SQLNCLI and MSOLEDBSQL match by prefix, so SQLNCLI11 passes, while SQLOLEDB is taken only
    // bare or with .1.
    const QString p = provider.trimmed();
    return p.compare(u"SQLOLEDB", Qt::CaseInsensitive) == 0 || p.compare(u"SQLOLEDB.1", Qt::CaseInsensitive) == 0 ||
           p.startsWith(u"SQLNCLI", Qt::CaseInsensitive) || p.startsWith(u"MSOLEDBSQL", Qt::CaseInsensitive);
}
} // namespace

std::unique_ptr<Session> openSession(const QString &connectionString, TConnectMode mode,
                                     const std::optional<LoginCredentials> &login)
{
    OpenRequest request{connectionString, ConnectionString::parse(connectionString), mode, login};
    const QString provider = request.pairs.value(QStringLiteral("Provider")).trimmed();
    if (isSqlServerProvider(provider)) {
        // Parsed here just for the host: (localdb) goes to openEmbedded with the instance name,
        // and openSqlServer parses the Data Source again for itself.
        const SqlServerAddress address = parseSqlServerDataSource(request.pairs.value(QStringLiteral("Data Source")));
        if (address.host.compare(u"(localdb)", Qt::CaseInsensitive) == 0)
            return openEmbedded(request, address.instance);
        return openSqlServer(request);
    }
    if (provider.compare(u"MSDASQL", Qt::CaseInsensitive) == 0 || provider.startsWith(u"MSDASQL.", Qt::CaseInsensitive))
        return openOdbc(request);
    if (provider.compare(u"SQLite", Qt::CaseInsensitive) == 0)
        return openSqliteFile(request);
    if (provider.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0)
        return openPostgreSql(request);
    // An empty provider matches none of the branches and ends here as well.
    throw EOleException(QStringLiteral("Provider cannot be found. It may not be properly installed."), provider);
}

std::unique_ptr<Session> openTracedSession(const QString &component, const QString &connectionString,
                                           TConnectMode mode, const std::optional<LoginCredentials> &login)
{
    QString shown;
    try {
        shown = connectionStringWithoutPassword(connectionString);
    } catch (const EOleException &) {
        shown = QStringLiteral("(строка подключения не читается)"); // its text may hold the password
    }
    StatementTrace trace(providerOfConnectionString(connectionString),
                         catalogOfConnectionString(connectionString), component,
                         QStringLiteral("CONNECT %1").arg(shown), TraceKind::Connect);
    std::unique_ptr<Session> session;
    try {
        session = openSession(connectionString, mode, login);
    } catch (const Exception &e) {
        const QString raised = trace.fail(e.message());
        // A text changed by the trace needs a new exception, with the component as its source;
        // otherwise the bare throw keeps the original type and source.
        if (raised != e.message())
            throw EOleException(raised, component);
        throw;
    }
    // Cancelled while the driver connected: the user does not get a connection.
    if (StatementTrace::cancelRequested()) {
        session->close();
        throw EOleException(trace.fail(cancelledText()), component);
    }
    trace.end(-1);
    return session;
}

} // namespace vettrel
