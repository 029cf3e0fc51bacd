#pragma once
// SQL Server's Data Source as written, read before a provider is chosen: the
// host "(localdb)" is the embedded engine's, any other one FreeTDS's.
#include <QString>

namespace vettrel {

// Data Source as written: "host", "host\instance", "host,port",
// "tcp:host,port", "host\instance,port" (the port wins), "." or "(local)".
struct SqlServerAddress {
    QString host;
    QString instance; // empty for the default instance
    int port = 0;     // 0 when not given
};
SqlServerAddress parseSqlServerDataSource(const QString &dataSource);

} // namespace vettrel
