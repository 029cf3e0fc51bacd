/*
 * Appends the build's host, which must be a string literal, and the SQLEXPRESS instance to fixed
 * OLE DB settings that use integrated security.
 */
#include "data_access/default_connection_string.h"

namespace vettrel {

#ifndef VETTREL_SQLSERVER_HOST
#error "VETTREL_SQLSERVER_HOST must be defined by the build"
#endif

QString defaultConnectionString()
{
    return QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                          "Initial Catalog=WORK_SQL;Data Source=")
        + QStringLiteral(VETTREL_SQLSERVER_HOST) + QStringLiteral("\\SQLEXPRESS");
}

} // namespace vettrel
