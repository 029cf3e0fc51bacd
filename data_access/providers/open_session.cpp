#include "data_access/providers/providers.h"
#include "data_access/errors.h"
#include "data_access/providers/sqlserver.h"

QString OpenRequest::user() const
{
    if (login)
        return login->userName;
    const QString uid = pairs.value(QStringLiteral("User ID"));
    return uid.isEmpty() ? pairs.value(QStringLiteral("UID")) : uid;
}

QString OpenRequest::password() const
{
    if (login)
        return login->password;
    const QString pw = pairs.value(QStringLiteral("Password"));
    return pw.isEmpty() ? pairs.value(QStringLiteral("PWD")) : pw;
}

namespace {
bool isSqlServerProvider(const QString &provider)
{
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
    throw EOleException(QStringLiteral("Provider cannot be found. It may not be properly installed."), provider);
}
