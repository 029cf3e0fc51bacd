// The embedded SQL Server instances: Data Source=(localdb)\INSTANCE. Each
// instance is a folder under the user's data folder, each catalog a SQLite
// file in it; the known catalogs are created with their demo data on first
// use. Catalog files use the WAL journal so a half-read statement never
// blocks another connection's writes.
#include "data_access/providers/providers.h"
#include "data_access/providers/sqlite/sqlite_session.h"
#include "data_access/providers/sqlite/sqlserver_dialect.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QSqlQuery>

static void initDemoResources() { Q_INIT_RESOURCE(demo_catalogs); }

namespace vettrel {

namespace {

const QString kSource = sqlServerSource();

struct KnownCatalog {
    QLatin1StringView instance;
    QLatin1StringView catalog;
    QLatin1StringView script;
};
constexpr KnownCatalog kKnownCatalogs[] = {
    {QLatin1StringView("SQLEXPRESS"), QLatin1StringView("WORK_SQL"), QLatin1StringView(":/vettrel/localdb/demo_catalog.sql")},
    {QLatin1StringView("SQLEXPRESS"), QLatin1StringView("ALARM"), QLatin1StringView(":/vettrel/localdb/demo_alarm.sql")},
};
constexpr QLatin1StringView kDefaultCatalog("WORK_SQL");

// Instance and catalog names become file names: only what SQL Server allows
// in a regular identifier, so no name can reach outside the instance folder.
bool isSafeName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[\p{L}\p{N}_@#$][\p{L}\p{N}_@#$ -]{0,127}$)"));
    return pattern.match(name).hasMatch();
}

[[noreturn]] void serverNotFound()
{
    throw EOleException(QStringLiteral("[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."),
                        kSource);
}

[[noreturn]] void loginFailed(const QString &catalog)
{
    throw EOleException(
        QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(catalog), kSource,
        QStringLiteral("4060"));
}

QString localDbRoot()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        throw EOleException(QStringLiteral("Папка данных пользователя неизвестна: встроенным экземплярам негде храниться."),
                            kSource);
    return data + QStringLiteral("/vettrel/localdb");
}

// The entry of `dir` whose name matches case-insensitively, as SQL Server names do.
QString findEntry(const QDir &dir, const QString &name, QDir::Filters filters)
{
    for (const QString &entry : dir.entryList(filters))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

const KnownCatalog *knownCatalog(const QString &instance, const QString &catalog)
{
    for (const KnownCatalog &k : kKnownCatalogs)
        if (instance.compare(k.instance, Qt::CaseInsensitive) == 0 && catalog.compare(k.catalog, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

bool isKnownInstance(const QString &instance)
{
    for (const KnownCatalog &k : kKnownCatalogs)
        if (instance.compare(k.instance, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void removeSqliteFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// A catalog file of 0 bytes (a crash while it was made, a copy gone wrong)
// with no write-ahead log that could hold its content.
bool isEmptyCatalog(const QString &path)
{
    const QFileInfo file(path), wal(path + QStringLiteral("-wal"));
    return file.exists() && file.size() == 0 && !(wal.exists() && wal.size() > 0);
}

// Builds a known catalog beside its place and moves it in when complete, so
// a crash or a second process never sees half a catalog.
void createCatalog(const QString &path, const KnownCatalog &known)
{
    QFile scriptFile(known.script);
    if (!scriptFile.open(QIODevice::ReadOnly))
        throw EOleException(QStringLiteral("Нет сценария демонстрационного каталога %1.").arg(known.script), kSource);
    const QString script = QString::fromUtf8(scriptFile.readAll());
    const QString building = path + QStringLiteral(".building");
    removeSqliteFiles(building);
    {
        QSqlDatabase db = openSqliteFile(building, false, kSource);
        const QString name = db.connectionName();
        try {
            runSqliteScript(db, QStringLiteral("BEGIN;\n") + script + QStringLiteral("\nCOMMIT;"), kSource);
            runSqliteScript(db, QStringLiteral("PRAGMA journal_mode=WAL;"), kSource);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            removeSqliteFiles(building);
            throw;
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    if (!QFile::rename(building, path)) {
        removeSqliteFiles(building);
        throw EOleException(QStringLiteral("Не удаётся создать файл каталога %1.").arg(path), kSource);
    }
}

// The file of a catalog of an instance folder: an existing one, or a known
// one created now; empty when the catalog does not exist.
QString catalogFile(const QString &instanceDir, const QString &instance, const QString &catalog)
{
    if (!isSafeName(catalog))
        return {};
    QDir dir(instanceDir);
    const QString existing = findEntry(dir, catalog + QStringLiteral(".sqlite"), QDir::Files);
    const KnownCatalog *known = knownCatalog(instance, catalog);
    if (!existing.isEmpty() && !(known && isEmptyCatalog(dir.filePath(existing))))
        return dir.filePath(existing);
    if (!known)
        return {};
    const QString path = dir.filePath(QString(known->catalog) + QStringLiteral(".sqlite"));
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(60000);
    if (!lock.tryLock(30000))
        throw EOleException(QStringLiteral("Каталог %1 сейчас создаёт другая программа.").arg(catalog), kSource);
    if (isEmptyCatalog(path)) // an empty file holds nothing to lose: built anew
        removeSqliteFiles(path);
    if (!QFile::exists(path))
        createCatalog(path, *known);
    return path;
}

// Creates the missing folders of `path` below the user's data folder,
// readable by the user alone: they hold the user's data.
bool makePrivatePath(const QString &path)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir().mkpath(data))
        return false;
    QString at = data;
    for (const QString &part : path.mid(data.size()).split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + part;
        // Another connection may make it meanwhile.
        if (!QFileInfo(at).isDir()
            && !QDir().mkdir(at, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
            && !QFileInfo(at).isDir())
            return false;
    }
    return true;
}

// The instance folder; a known instance gets its folder on first use.
QString instanceFolder(const QString &instance)
{
    if (!isSafeName(instance))
        serverNotFound();
    QDir root(localDbRoot());
    const QString existing = root.exists() ? findEntry(root, instance, QDir::Dirs | QDir::NoDotAndDotDot) : QString();
    if (!existing.isEmpty())
        return root.filePath(existing);
    if (!isKnownInstance(instance))
        serverNotFound();
    const QString path = root.filePath(instance.toUpper());
    if (!makePrivatePath(path))
        throw EOleException(QStringLiteral("Не удаётся создать папку экземпляра %1.").arg(path), kSource);
    return path;
}

class EmbeddedSession : public SqliteSession {
public:
    EmbeddedSession(QSqlDatabase db, SessionSetup setup, QString instanceDir, QString instance, QString catalog)
        : SqliteSession(std::move(db), std::move(setup)), instanceDir_(std::move(instanceDir)),
          instance_(std::move(instance)), catalog_(std::move(catalog))
    {
    }

    QString nativeSql(const QString &text) const override
    {
        const DialectTranslation t = translateSqlServerText(text, catalog_);
        for (const QString &catalog : t.catalogs)
            attach(catalog);
        return t.text;
    }

private:
    // Makes another catalog of the instance reachable as CATALOG.table.
    void attach(const QString &catalog) const
    {
        if (attached_.contains(catalog, Qt::CaseInsensitive))
            return;
        const QString path = catalogFile(instanceDir_, instance_, catalog);
        if (path.isEmpty())
            throw EOleException(
                QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.").arg(catalog),
                kSource, QStringLiteral("911"));
        QString uri = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
        if (isReadOnly())
            uri += QStringLiteral("?mode=ro");
        QSqlQuery q(database());
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + quoteIdentifier(catalog, QuoteStyle::Double));
        q.addBindValue(uri);
        if (!q.exec())
            fail(q.lastError());
        attached_.append(catalog);
    }

    QString instanceDir_;
    QString instance_;
    QString catalog_;
    mutable QStringList attached_;
};

} // namespace

std::unique_ptr<Session> openEmbedded(const OpenRequest &request, const QString &instance)
{
    initDemoResources();
    const QString dir = instanceFolder(instance.trimmed());
    QString catalog = request.pairs.value(QStringLiteral("Initial Catalog")).trimmed();
    if (catalog.isEmpty())
        catalog = request.pairs.value(QStringLiteral("Database")).trimmed();
    if (catalog.isEmpty())
        catalog = kDefaultCatalog;
    const QString path = catalogFile(dir, QDir(dir).dirName(), catalog);
    if (path.isEmpty())
        loginFailed(catalog);

    QSqlDatabase db = openSqliteFile(path, request.readOnly(), kSource);
    SessionSetup setup{Engine::SQLite, kSource, request.given, request.readOnly(), request.mode,
                       QuoteStyle::Brackets, true, request.password()};
    auto session = std::make_unique<EmbeddedSession>(db, setup, dir, QDir(dir).dirName(), catalog);
    db = QSqlDatabase();
    if (!request.readOnly())
        session->execOwn(QStringLiteral("PRAGMA journal_mode=WAL"));
    session->execOwn(QStringLiteral("PRAGMA foreign_keys=ON"));
    return session;
}

} // namespace vettrel
