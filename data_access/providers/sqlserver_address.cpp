/*
 * Strips a Data Source from its ends inward, prefix, port, then instance, until only the host is
 * left.
 */
#include "data_access/providers/sqlserver_address.h"

namespace vettrel {

SqlServerAddress parseSqlServerDataSource(const QString &dataSource)
{
    SqlServerAddress a;
    QString s = dataSource.trimmed();
    if (s.startsWith(u"tcp:", Qt::CaseInsensitive))
        s = s.mid(4);
    // Cut before the backslash is looked for: "db\X,1500" would otherwise give the instance
    // "X,1500".
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0) {
        bool ok = false;
        const int port = s.mid(comma + 1).trimmed().toInt(&ok);
        // Otherwise the port stays 0, as when none is given.
        if (ok && port > 0 && port < 65536)
            a.port = port;
        s = s.left(comma);
    }
    const qsizetype slash = s.indexOf(u'\\');
    if (slash >= 0) {
        a.instance = s.mid(slash + 1).trimmed();
        s = s.left(slash);
    }
    a.host = s.trimmed();
    // ",1500" names no host and also lands here.
    if (a.host.isEmpty() || a.host == u"." || a.host.compare(u"(local)", Qt::CaseInsensitive) == 0)
        a.host = QStringLiteral("localhost");
    return a;
}

} // namespace vettrel
