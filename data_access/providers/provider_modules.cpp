/*
 * Gives the program the session openers whose code lives in provider libraries loaded on first
 * use. Each opener picks its library's record, has it loaded if its table is still null, and
 * forwards the request through that table. Openers for one library share its record, so SQL Server
 * and ODBC cause a single load. A failure to load is thrown before any session is attempted.
 */
#include "data_access/providers/provider_modules.h"
#include "data_access/refusals.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <mutex>

namespace vettrel {

namespace {

struct Module {
    const char *file;
    const char *entry;
    // Points at a static inside the library, so it stays valid only while the library remains
    // loaded.
    const ProviderOpeners *openers = nullptr;
};

Module sqliteModule{"libvettrel_provider_sqlite.so", "vettrel_sqlite_provider"};
Module postgresqlModule{"libvettrel_provider_postgresql.so", "vettrel_postgresql_provider"};
Module odbcModule{"libvettrel_provider_odbc.so", "vettrel_odbc_provider"};
std::mutex loading;

// A failed load is tried again on the next open: the user may install the
// missing library meanwhile.
const ProviderOpeners &loaded(Module &module, const OpenRequest &request)
{
    // Held through the load, so two threads opening at once cannot both fill the record; released
    // before the opener runs, so a slow connect holds up no other open.
    const std::lock_guard lock(loading);
    if (!module.openers) {
        const QString provider = request.pairs.value(QStringLiteral("Provider")).trimmed();
        module.openers = &loadProviderModule(QDir(providerModuleFolder()).filePath(QLatin1String(module.file)),
                                             module.entry, provider);
    }
    return *module.openers;
}

} // namespace

const ProviderOpeners &loadProviderModule(const QString &path, const char *entry, const QString &provider)
{
    if (!QFileInfo(path).isFile())
        throw providerLibraryError(provider, path, QStringLiteral("файла нет"));
    // Never unloaded: sessions, Qt drivers and the helper threads of ODBC
    // calls hold its code until the process ends.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw providerLibraryError(provider, path, QString::fromLocal8Bit(dlerror()));
    using Entry = const ProviderOpeners *(*)();
    // The entry is extern "C", so its plain name, such as vettrel_postgresql_provider, must match
    // the library's VETTREL_PROVIDER_ENTRY exactly.
    const auto openers = reinterpret_cast<Entry>(dlsym(library, entry));
    if (!openers)
        throw providerLibraryError(provider, path, QStringLiteral("в ней нет %1").arg(QLatin1String(entry)));
    return *openers();
}

QString providerModuleFolder()
{
    // Only the program's own folder decides, never the environment or the
    // working folder.
    const QDir program(QCoreApplication::applicationDirPath());
    const QString installed = program.filePath(QStringLiteral(VETTREL_INSTALLED_PROVIDERS));
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    // Returned without a check that it exists: loadProviderModule then reports the library's file
    // as absent.
    return QDir::cleanPath(program.filePath(QStringLiteral(VETTREL_BUILT_PROVIDERS)));
}

std::unique_ptr<Session> openEmbedded(const OpenRequest &request, const QString &instance)
{
    // Nothing checks the pointer for null, so the module named here must be one that fills this
    // member.
    return loaded(sqliteModule, request).openEmbedded(request, instance);
}

std::unique_ptr<Session> openSqliteFile(const OpenRequest &request)
{
    return loaded(sqliteModule, request).openSqliteFile(request);
}

std::unique_ptr<Session> openPostgreSql(const OpenRequest &request)
{
    return loaded(postgresqlModule, request).openPostgreSql(request);
}

std::unique_ptr<Session> openOdbc(const OpenRequest &request) { return loaded(odbcModule, request).openOdbc(request); }

std::unique_ptr<Session> openSqlServer(const OpenRequest &request)
{
    return loaded(odbcModule, request).openSqlServer(request);
}

} // namespace vettrel
