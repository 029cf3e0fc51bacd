// The connections the catalog window reads: the shared one, and each
// component's own connection string.
#include "data_access/providers/session.h"
#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "main_window/tform1.h"

namespace vettrel {

QList<CatalogSource> TForm1::catalogSources()
{
    QList<CatalogSource> sources;
    CatalogSource shared{ADOConnection1->Name(), nullptr, ADOConnection1->ConnectionString(), ADOConnection1->Mode()};
    // Open, the connection's own session answers (its transaction and temporary
    // tables included); a half-read result on it is read to its end first,
    // as before any other statement.
    if (ADOConnection1->Connected() && !ADOConnection1->session()->isWaiting()) {
        ADOConnection1->readRestOfCursors();
        shared.session = ADOConnection1->session();
    }
    sources << shared;
    const std::pair<QString, QString> own[] = {{ADOCommand1->Name(), ADOCommand1->ConnectionString()},
                                               {ADOQuery1->Name(), ADOQuery1->ConnectionString()},
                                               {ADOTable1->Name(), ADOTable1->ConnectionString()}};
    for (const auto &[component, connectionString] : own)
        if (!connectionString.isEmpty())
            sources.append({component + QStringLiteral(" (своя строка подключения)"), nullptr, connectionString, cmUnknown});
    return sources;
}

} // namespace vettrel
