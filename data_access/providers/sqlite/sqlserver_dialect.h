#pragma once
// The few SQL Server statement forms the embedded engine runs in SQLite's
// dialect, statement by statement of a batch. Everything else passes unchanged.
//  - SELECT cols INTO target FROM ...  ->  CREATE TABLE target AS SELECT cols FROM ...
//  - [name]]s]  ->  "name]s" (SQLite's brackets cannot hold a ])
//  - CATALOG..TABLE and CATALOG.dbo.TABLE  ->  "CATALOG".TABLE, CATALOG attached
//    by the caller ("main" when it is the connection's own catalog)
//  - dbo.TABLE  ->  TABLE
// Strings, comments and quoted names are never rewritten.
#include <QString>
#include <QStringList>

namespace vettrel {

struct DialectTranslation {
    QString text;
    QStringList catalogs; // other catalogs the text names, as written (unquoted)
};

DialectTranslation translateSqlServerText(const QString &text, const QString &ownCatalog);

} // namespace vettrel
