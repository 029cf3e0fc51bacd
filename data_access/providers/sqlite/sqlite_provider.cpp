// Provider=SQLite: Data Source is a database file, created when missing as
// SQLite does (":memory:" for a private in-memory database).
#include "data_access/providers/providers.h"
#include "data_access/providers/provider_module.h"
#include "data_access/providers/sqlite/sqlite_session.h"

namespace vettrel {

std::unique_ptr<Session> openSqliteFile(const OpenRequest &request)
{
    const QString source = QStringLiteral("SQLite");
    const QString path = request.pairs.value(QStringLiteral("Data Source"));
    if (path.trimmed().isEmpty())
        throw EOleException(QStringLiteral("В Data Source не указан файл базы данных."), source);
    QSqlDatabase db = openSqliteFile(path, request.readOnly(), source);
    SessionSetup setup{Engine::SQLite, source, request.given, request.readOnly(), request.mode,
                       QuoteStyle::Double, true, request.password()};
    auto session = std::make_unique<SqliteSession>(db, setup);
    db = QSqlDatabase();
    return session;
}

} // namespace vettrel

VETTREL_PROVIDER_ENTRY(vettrel_sqlite_provider, .openEmbedded = &vettrel::openEmbedded,
                       .openSqliteFile = &vettrel::openSqliteFile)
