#pragma once
// SQL Server over ODBC with the FreeTDS driver: the instance lookup through
// the SQL Server Browser, and the ODBC string the driver is given.
#include "data_access/connection_string.h"
#include "data_access/login_prompt.h"
#include "data_access/providers/sqlserver_address.h"
#include <QString>
#include <optional>

namespace vettrel {

// The ODBC driver name the SQL Server provider asks for; "FreeTDS" (as
// Debian registers it) unless set otherwise.
QString sqlServerOdbcDriver();
void setSqlServerOdbcDriver(const QString &name);

// Asks the SQL Server Browser on host:browserPort for the TCP port of an
// instance (request CLNT_UCAST_INST); nullopt when nobody answers within
// timeoutMs or the instance has no TCP port.
std::optional<int> lookupInstancePort(const QString &host, const QString &instance, int browserPort = 1434,
                                      int timeoutMs = 1500);

// What FreeTDS is handed for a connection string whose instance already
// resolved to `port`: Driver, Server, Port, Database and the login.
QString freeTdsConnectString(const ConnectionString &pairs, const QString &driver, const SqlServerAddress &address,
                             int port, const std::optional<LoginCredentials> &login);

// A value in ODBC's connection-string form: braced when it needs to be.
QString odbcValue(const QString &value);

} // namespace vettrel
