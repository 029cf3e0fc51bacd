#include "data_access/providers/sqlite_session.h"
#include "data_access/statement_trace.h"
#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlResult>
#include <sqlite3.h>

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

namespace {
sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return nullptr;
    const QVariant v = result->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

// Runs inside sqlite3_step every few thousand instructions: the progress
// window gets its events there, and a non-zero answer interrupts the step.
int pulseWhileWorking(void *)
{
    return StatementTrace::pulse() ? 1 : 0;
}
constexpr int kPulseInstructions = 4000;

// A database another connection has locked is waited for as long as the
// busy timeout says, in short sleeps that let the progress window through;
// Cancel ends the wait.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusySleepMs = 10;
int waitWhileLocked(void *, int attempts)
{
    if (attempts * kBusySleepMs >= kBusyTimeoutMs || StatementTrace::pulse())
        return 0;
    sqlite3_sleep(kBusySleepMs);
    return 1;
}
} // namespace

ColumnInfo describeDeclaredType(const QString &declaredType, ColumnInfo base)
{
    static const QRegularExpression decimal(
        QStringLiteral(R"(^\s*(DECIMAL|NUMERIC|MONEY|SMALLMONEY)\w*\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString t = declaredType.trimmed().toUpper();
    if (const auto m = decimal.match(declaredType); m.hasMatch()) {
        base.isDecimal = true;
        base.type = QMetaType(QMetaType::Double);
        const bool money = m.captured(1).toUpper().endsWith(u"MONEY");
        base.precision = m.captured(2).isEmpty() ? (money ? 19 : 18) : m.captured(2).toInt();
        base.scale = m.captured(3).isEmpty() ? (money ? 4 : 0) : m.captured(3).toInt();
    } else if (t == u"DATE") {
        base.type = QMetaType(QMetaType::QDate);
    } else if (t == u"TIME") {
        base.type = QMetaType(QMetaType::QTime);
    } else if (t == u"DATETIME" || t == u"DATETIME2" || t == u"SMALLDATETIME" || t.startsWith(u"TIMESTAMP")) {
        base.type = QMetaType(QMetaType::QDateTime);
    } else if (t == u"BIT" || t == u"BOOLEAN" || t == u"BOOL") {
        base.type = QMetaType(QMetaType::Bool);
    }
    return base;
}

QList<ColumnInfo> SqliteSession::columns(const QSqlQuery &query) const
{
    QList<ColumnInfo> out = Session::columns(query);
    sqlite3_stmt *stmt = statementOf(query);
    if (!stmt)
        return out;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n && i < out.size(); ++i) {
        const char *decl = sqlite3_column_decltype(stmt, i);
        if (decl)
            out[i] = describeDeclaredType(QString::fromUtf8(decl), out[i]);
        if (const char *table = sqlite3_column_table_name(stmt, i); table && out[i].tableName.isEmpty())
            out[i].tableName = QString::fromUtf8(table);
    }
    return out;
}

RowIdentity SqliteSession::rowIdentity(const QString &table) const
{
    QStringList parts = qualifiedNameParts(table);
    const QString name = parts.takeLast();
    const QString schema = parts.isEmpty() ? QString() : parts.takeLast();
    // The schema a name resolves to: the one written when it is a database
    // of this connection (CATALOG.dbo.T names a catalog, dbo.T none), else
    // the first holding the name in SQLite's own order: temp, main, attached.
    QSqlQuery q = newQuery(false, true);
    q.prepare(QStringLiteral("SELECT schema, type, wr FROM pragma_table_list WHERE name = ? COLLATE NOCASE "
                             "ORDER BY schema = ? COLLATE NOCASE DESC, schema = 'temp' DESC, schema = 'main' DESC"));
    q.addBindValue(name);
    q.addBindValue(schema);
    if (!q.exec() || !q.next())
        return {};
    const QString inSchema = q.value(0).toString(), type = q.value(1).toString();
    const bool withoutRowid = q.value(2).toInt() != 0;
    q.finish();

    RowIdentity out;
    out.returning = type == u"table";
    QStringList names;
    QMap<int, QString> key;
    q.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?, ?)"));
    q.addBindValue(name);
    q.addBindValue(inSchema);
    if (!q.exec())
        return {};
    while (q.next()) {
        names << q.value(0).toString();
        if (q.value(1).toInt() > 0)
            key.insert(q.value(1).toInt(), q.value(0).toString());
    }
    out.key = key.values();
    if (type == u"table" && !withoutRowid) {
        // rowid answers to three names; a column of that name hides it.
        for (const char *alias : {"rowid", "_rowid_", "oid"})
            if (!names.contains(QLatin1String(alias), Qt::CaseInsensitive)) {
                out.rowId = QLatin1String(alias);
                break;
            }
    }
    return out;
}

bool SqliteSession::inTransaction() const
{
    sqlite3 *handle = sqliteHandle(qtDatabase());
    return handle && sqlite3_get_autocommit(handle) == 0;
}

QSqlDatabase openSqliteFile(const QString &path, bool readOnly, const QString &source)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), uniqueConnectionName(source));
    db.setDatabaseName(path);
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs), QStringLiteral("QSQLITE_OPEN_URI")};
    if (readOnly)
        options.append(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.setConnectOptions(options.join(u';'));
    openOrThrow(db, source, {});
    // SQLite opens lazily: touch the file now so a file that is not a
    // database is refused at connect, not at the first statement.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema"))) {
        const EOleException failure = sqlFailure(probe.lastError(), source, {});
        probe = QSqlQuery();
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw failure;
    }
    sqlite3_progress_handler(sqliteHandle(db), kPulseInstructions, pulseWhileWorking, nullptr);
    sqlite3_busy_handler(sqliteHandle(db), waitWhileLocked, nullptr); // in place of the timeout
    return db;
}

void runSqliteScript(const QSqlDatabase &db, const QString &script, const QString &source)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        throw EOleException(QStringLiteral("The embedded engine is not available."), source);
    char *error = nullptr;
    if (sqlite3_exec(handle, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw EOleException(text, source);
    }
}
