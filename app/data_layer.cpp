#include "app/data_layer.h"

#include <QSqlDatabase>

QStringList initializeDataLayer()
{
    QStringList missing;
    for (const char *name : {"QSQLITE", "QPSQL", "QODBC"}) {
        const QString driver = QLatin1String(name);
        if (!QSqlDatabase::isDriverAvailable(driver))
            missing.append(driver);
    }
    return missing;
}
