/*
 * Probes each Qt SQL driver through a throwaway connection of its own name and collects the
 * drivers whose connection reports itself invalid.
 */
#include "app/data_layer.h"

#include <QSqlDatabase>

namespace vettrel {

QStringList initializeDataLayer()
{
    QStringList missing;
    for (const char *name : {"QSQLITE", "QODBC"}) {
        const QString driver = QLatin1String(name);
        const QString probe = QStringLiteral("vettrel-driver-probe-") + driver;
        bool loaded = false;
        {
            // Creating a connection loads the plugin; nothing is opened.
            const QSqlDatabase db = QSqlDatabase::addDatabase(driver, probe);
            loaded = db.isValid();
        }
        // Must follow the inner block: Qt warns that the connection is still in use while a
        // QSqlDatabase copy of it exists.
        QSqlDatabase::removeDatabase(probe);
        if (!loaded)
            missing.append(driver);
    }
    return missing;
}

} // namespace vettrel
