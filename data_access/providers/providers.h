#pragma once
// The providers behind openSession, one per engine.
#include "data_access/connection_string.h"
#include "data_access/providers/session.h"

namespace vettrel {

struct OpenRequest {
    QString given;          // the connection string as written
    ConnectionString pairs; // and as read
    TConnectMode mode = cmUnknown;
    std::optional<LoginCredentials> login;

    bool readOnly() const { return mode == cmRead; }
    // The login dialog's answer wins over the string's User ID / Password.
    QString user() const
    {
        if (login)
            return login->userName;
        const QString uid = pairs.value(QStringLiteral("User ID"));
        return uid.isEmpty() ? pairs.value(QStringLiteral("UID")) : uid;
    }
    QString password() const
    {
        if (login)
            return login->password;
        const QString pw = pairs.value(QStringLiteral("Password"));
        return pw.isEmpty() ? pairs.value(QStringLiteral("PWD")) : pw;
    }
};

// The source that SQL Server's providers, the embedded one and FreeTDS's,
// name in their refusals.
inline QString sqlServerSource() { return QStringLiteral("Microsoft OLE DB Provider for SQL Server"); }

std::unique_ptr<Session> openEmbedded(const OpenRequest &request, const QString &instance);
std::unique_ptr<Session> openSqliteFile(const OpenRequest &request);
std::unique_ptr<Session> openPostgreSql(const OpenRequest &request);
std::unique_ptr<Session> openOdbc(const OpenRequest &request);
std::unique_ptr<Session> openSqlServer(const OpenRequest &request);

} // namespace vettrel
