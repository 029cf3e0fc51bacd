#pragma once
// Sessions over Qt's ODBC driver, shared by MSDASQL and the SQL Server provider.
#include "data_access/providers/qt_session.h"

namespace vettrel {

// The engines behind ODBC drivers that need handling of their own.
enum class OdbcFamily { Other, PostgreSQL, SQLite, FreeTDS };

// The driver library an ODBC string names (Driver= a name or a path, or a
// DSN), as registered with the driver manager; empty when unknown.
QString odbcDriverLibrary(const ConnectionString &odbc);
OdbcFamily odbcFamily(const QString &driverLibrary);

struct OdbcOpen {
    QString source;           // for error sources
    QString odbcString;       // what the driver manager gets
    QString given;            // the connection string as the user wrote it
    TConnectMode mode = cmUnknown;
    OdbcFamily family = OdbcFamily::Other;
    bool streams = false;
    QString secret;
    int rowsPerTrip = 0; // what the driver reads a result in, when known
};

std::unique_ptr<Session> openOdbcSession(const OdbcOpen &open);

// The table's key, or the row identity the driver names (odbc_row_identity.cpp).
RowIdentity odbcRowIdentity(const QSqlDatabase &db, const QString &table, const Session &journaled);

// The ODBC handle Qt hands out as a QVariant (a connection's from the driver,
// a statement's from a result); nullptr for anything else. An SQLHANDLE.
void *odbcHandle(const QVariant &handle);

// A time or date-time cell from the driver's text of it: Qt's value, or a
// PreciseTime when the text has digits past the millisecond, or the text
// itself when it reads as neither.
QVariant odbcTimeValue(const QString &text, QMetaType type);

// Whether an ODBC SQLSTATE says the connection itself is gone.
bool isLostConnectionState(const char *sqlState);

} // namespace vettrel
