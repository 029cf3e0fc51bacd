// Provider=MSDASQL: the rest of the string goes to the ODBC driver manager
// (DSN=, Driver=, the driver's own keys). The ADO names of the common keys
// are given to the driver under their ODBC names.
#include "data_access/providers/odbc/odbc_session.h"
#include "data_access/providers/providers.h"
#include "data_access/providers/provider_module.h"
#include "data_access/providers/odbc/sqlserver.h"

namespace vettrel {

namespace {

const QString kOdbcSource = QStringLiteral("Microsoft OLE DB Provider for ODBC Drivers");

// ADO keys that mean nothing to an ODBC driver, and ADO keys with an ODBC name.
const char *const kAdoOnly[] = {"Provider", "Persist Security Info", "Extended Properties"};
const std::pair<const char *, const char *> kAdoToOdbc[] = {
    {"User ID", "UID"}, {"Password", "PWD"}, {"Initial Catalog", "DATABASE"}};

} // namespace

std::unique_ptr<Session> openOdbc(const OpenRequest &request)
{
    ConnectionString odbc = request.pairs;
    for (const char *key : kAdoOnly)
        odbc.remove(QLatin1String(key));
    // "Extended Properties" carries a complete ODBC string in ADO's MSDASQL.
    for (const auto &[key, value] : ConnectionString::parse(request.pairs.value(QStringLiteral("Extended Properties"))).pairs())
        odbc.setValue(key, value);
    for (const auto &[ado, name] : kAdoToOdbc) {
        const QString key = QLatin1String(ado);
        if (odbc.contains(key)) {
            if (!odbc.contains(QLatin1String(name)))
                odbc.setValue(QLatin1String(name), odbc.value(key));
            odbc.remove(key);
        }
    }
    if (odbc.contains(QStringLiteral("Data Source"))) {
        if (!odbc.contains(QStringLiteral("DSN")) && !odbc.contains(QStringLiteral("Driver")))
            odbc.setValue(QStringLiteral("DSN"), odbc.value(QStringLiteral("Data Source")));
        odbc.remove(QStringLiteral("Data Source"));
    }
    if (request.login) {
        odbc.setValue(QStringLiteral("UID"), request.login->userName);
        odbc.setValue(QStringLiteral("PWD"), request.login->password);
    }
    if (!odbc.contains(QStringLiteral("DSN")) && !odbc.contains(QStringLiteral("Driver")) &&
        !odbc.contains(QStringLiteral("FILEDSN")))
        throw EOleException(QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default "
                                           "driver specified"),
                            kOdbcSource, QStringLiteral("IM002"));

    OdbcOpen open{kOdbcSource, {}, request.given, request.mode, odbcFamily(odbcDriverLibrary(odbc)), false,
                  odbc.value(QStringLiteral("PWD"))};
    switch (open.family) {
    case OdbcFamily::PostgreSQL:
        // psqlODBC reads a whole result into memory unless it fetches through
        // a cursor; four pages a round trip cost less than one a trip.
        if (!odbc.contains(QStringLiteral("UseDeclareFetch"))) {
            odbc.setValue(QStringLiteral("UseDeclareFetch"), QStringLiteral("1"));
            odbc.setValue(QStringLiteral("Fetch"), QStringLiteral("1024"));
        }
        open.streams = odbc.value(QStringLiteral("UseDeclareFetch")).trimmed() == u"1";
        if (open.streams)
            open.rowsPerTrip = std::max(0, odbc.value(QStringLiteral("Fetch")).trimmed().toInt());
        if (request.readOnly())
            odbc.setValue(QStringLiteral("pqopt"), QStringLiteral("options='-c default_transaction_read_only=on'"));
        break;
    case OdbcFamily::SQLite:
        // Step through results instead of loading them whole.
        if (!odbc.contains(QStringLiteral("StepAPI")))
            odbc.setValue(QStringLiteral("StepAPI"), QStringLiteral("1"));
        open.streams = odbc.value(QStringLiteral("StepAPI")).trimmed() == u"1";
        // Short names are cut after their last dot, so a column "a.b" is
        // "b" (and read back as the text 'b'); long ones are the table's
        // name, a dot and the column's whole name (the session cuts the
        // table's name off).
        if (!odbc.contains(QStringLiteral("LongNames")))
            odbc.setValue(QStringLiteral("LongNames"), QStringLiteral("1"));
        break;
    case OdbcFamily::FreeTDS:
        open.streams = true;
        break;
    case OdbcFamily::Other:
        break;
    }
    // DSN and Driver first: a driver reading DSN= loads the data source's
    // settings over whatever came before it.
    QStringList leading, parts;
    for (const auto &[key, value] : odbc.pairs()) {
        const bool names = key.compare(u"DSN", Qt::CaseInsensitive) == 0 || key.compare(u"FILEDSN", Qt::CaseInsensitive) == 0 ||
                           key.compare(u"Driver", Qt::CaseInsensitive) == 0;
        (names ? leading : parts).append(key + u'=' + odbcValue(value));
    }
    parts = leading + parts;
    open.odbcString = parts.join(u';');
    return openOdbcSession(open);
}

} // namespace vettrel

VETTREL_PROVIDER_ENTRY(vettrel_odbc_provider, .openOdbc = &vettrel::openOdbc, .openSqlServer = &vettrel::openSqlServer)
