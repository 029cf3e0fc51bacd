#include "data_access/providers/odbc/odbc_session.h"
#include "data_access/param_scanner.h"
#include "data_access/precise_time.h"
#include "data_access/providers/odbc/odbc_row_cursor.h"
#include "data_access/providers/odbc/odbc_waiting_call.h"
#include "data_access/providers/odbc/sqlserver.h"
#include "data_access/providers/statement_reads.h"
#include "data_access/providers/sqlite/sqlite_session.h"
#include "data_access/refusals.h"
#include "data_access/statement_trace.h"
#include <QFileInfo>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlField>
#include <QSqlResult>
#include <langinfo.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace vettrel {

namespace {

// ODBC's SQL types for exact decimals.
constexpr int kSqlNumeric = 2;
constexpr int kSqlDecimal = 3;

QString profileString(const QString &section, const char *key, const char *file)
{
    char buffer[1024] = {};
    const QByteArray s = section.toUtf8();
    const int n = SQLGetPrivateProfileString(s.constData(), key, "", buffer, sizeof buffer, file);
    return n > 0 ? QString::fromUtf8(buffer, qstrnlen(buffer, sizeof buffer)) : QString();
}

// A driver as written after Driver=: a path, or a name registered in odbcinst.ini.
QString driverLibraryOf(QString driver)
{
    driver = driver.trimmed();
    if (driver.startsWith(u'{') && driver.endsWith(u'}'))
        driver = driver.mid(1, driver.size() - 2);
    if (driver.contains(u'/'))
        return driver;
    return profileString(driver, "Driver", "odbcinst.ini");
}

bool isTimeType(int sqlType)
{
    return sqlType == SQL_TYPE_TIMESTAMP || sqlType == SQL_TYPE_TIME || sqlType == SQL_TIMESTAMP || sqlType == SQL_TIME;
}

class OdbcSession : public QtSession {
public:
    using QtSession::QtSession;
    void setFamily(OdbcFamily family, int rowsPerTrip)
    {
        family_ = family;
        rowsPerTrip_ = rowsPerTrip;
    }
    // Qt binds a QTime as SQL_TIME_STRUCT, which has no fraction: a time
    // with milliseconds goes as its text, which the drivers read whole.
    QVariant bindable(const QVariant &value) const override
    {
        if (value.typeId() == QMetaType::QTime && !value.isNull() && value.toTime().msec() != 0)
            return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        return QtSession::bindable(value);
    }
    // sqliteodbc runs RETURNING but shows no rows: the new row's rowid is
    // asked for instead.
    std::optional<InsertedRow> lastInsertedRow() const override
    {
        if (family_ != OdbcFamily::SQLite)
            return std::nullopt;
        // Run directly: sqliteodbc refuses it prepared ("unbound parameters").
        const QString sql = QStringLiteral("SELECT last_insert_rowid()");
        StatementTrace trace(*this, {}, sql, TraceKind::InsertedRow);
        QSqlQuery q(qtDatabase());
        if (!q.exec(sql) || !q.next()) {
            trace.fail(driverText(q.lastError()));
            return std::nullopt;
        }
        trace.end(1);
        return InsertedRow{QStringLiteral("_ROWID_"), q.value(0)};
    }
    std::optional<QString> rowLockClause() const override
    {
        switch (family_) {
        case OdbcFamily::PostgreSQL: return QStringLiteral(" FOR UPDATE");
        case OdbcFamily::SQLite: return QString(); // the transaction holds SQLite's lock
        default: return std::nullopt;
        }
    }
    RowIdentity rowIdentity(const QString &table) const override
    {
        RowIdentity out = odbcRowIdentity(qtDatabase(), table, *this);
        if (family_ == OdbcFamily::SQLite) {
            QSqlQuery q(qtDatabase());
            q.prepare(QStringLiteral("SELECT type FROM pragma_table_list WHERE name = ? COLLATE NOCASE"));
            const QStringList parts = qualifiedNameParts(table);
            q.addBindValue(parts.isEmpty() ? table : parts.last());
            out.view = execTraced(*this, q, TraceKind::KeyLookup) && q.next() && q.value(0).toString() == u"view";
            if (out.view)
                out.rowId.clear(); // the driver names _ROWID_, which a view reads as NULL
        }
        // psqlODBC names no row identity: PostgreSQL's own, as its provider reads it.
        if (family_ == OdbcFamily::PostgreSQL && out.key.isEmpty() && out.rowId.isEmpty()) {
            QSqlQuery q(qtDatabase());
            q.prepare(QStringLiteral("SELECT relkind, relhassubclass FROM pg_class WHERE oid = to_regclass(?)"));
            q.addBindValue(table);
            if (execTraced(*this, q, TraceKind::KeyLookup) && q.next() && q.value(0).toString() == u"r") {
                out.rowId = QStringLiteral("ctid");
                out.rowIdMoves = true;
                if (q.value(1).toBool())
                    out.rowIdSql = QStringLiteral("CAST(tableoid AS text) || CAST(ctid AS text)");
            }
        }
        // Only for what the catalog knows as a table with an identity: a
        // view may not hand rows back.
        out.returning = family_ == OdbcFamily::PostgreSQL && (!out.key.isEmpty() || !out.rowId.isEmpty());
        return out;
    }

    // The driver waits on the server inside Qt's exec (and, for drivers that
    // compute a result only when its first row is fetched, as sqliteodbc
    // does, inside that fetch): those calls run on a helper while this
    // thread shows the wait (odbc_waiting_call.h). The rows after the first
    // come straight.
    bool runWaiting(QSqlQuery &query, const std::function<bool()> &call, Wait wait) override
    {
        const bool firstRow = wait == Wait::Fetch && query.at() == QSql::BeforeFirstRow;
        if ((wait != Wait::Execute && !firstRow) || !StatementTrace::anyWorking())
            return call();
        return waitInDriver(call, {});
    }

    bool waitInDriver(const std::function<bool()> &call, std::shared_ptr<void> keepAlive)
    {
        waiting_ = true;
        OdbcWaitingCall scope(OdbcWaitingCall::Statement, std::move(keepAlive));
        const bool ok = call();
        waiting_ = false;
        if (scope.gaveUp()) {
            // The server may still finish the statement: not a cancel.
            lost_ = true;
            StatementTrace::connectionGivenUp();
        }
        return ok;
    }

    std::unique_ptr<RowCursor> openCursor(const std::shared_ptr<QSqlQuery> &query) override
    {
        // What the tests have seen these drivers do: psqlODBC reads long
        // cells again inside a rowset; both turn SQL_C_CHAR text into the
        // character set of the locale in force (psqlODBC sets LC_CTYPE from
        // the environment when it connects), so UTF-8 there is UTF-8 here.
        const bool known = family_ == OdbcFamily::PostgreSQL || family_ == OdbcFamily::SQLite;
        const OdbcDriverTraits traits{family_ == OdbcFamily::PostgreSQL,
                                      known && qstrcmp(nl_langinfo(CODESET), "UTF-8") == 0,
                                      family_ == OdbcFamily::SQLite, family_ == OdbcFamily::SQLite,
                                      rowsPerTrip_};
        return openOdbcRowCursor(*this, query, QtSession::openCursor(query), traits,
                                 [this](const std::function<bool()> &fetch, std::shared_ptr<void> buffers) {
                                     return StatementTrace::anyWorking() ? waitInDriver(fetch, std::move(buffers))
                                                                         : fetch();
                                 });
    }

    bool hasDollarQuotes() const override { return family_ == OdbcFamily::PostgreSQL; }

    // The driver's own knowledge of a lost link, or a failure that said so;
    // asks the server nothing.
    bool isBroken() const override
    {
        if (lost_)
            return true;
        const SQLHANDLE dbc = odbcHandle(qtDatabase().isValid() && qtDatabase().driver() ? qtDatabase().driver()->handle()
                                                                                        : QVariant());
        SQLUINTEGER dead = SQL_CD_FALSE;
        return dbc && SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
            && dead == SQL_CD_TRUE;
    }

    void noteFailure(const QSqlQuery &query) const override
    {
        const SQLHANDLE stmt = odbcHandle(query.result() ? query.result()->handle() : QVariant());
        if (!stmt)
            return;
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, stmt, i, state, &native, nullptr, 0, nullptr));
             ++i)
            lost_ = lost_ || isLostConnectionState(reinterpret_cast<const char *>(state));
    }

protected:
    void adjustColumn(ColumnDescription &column, const QSqlField &field, int index, const QSqlQuery &query) const override
    {
        // Qt's ODBC driver leaves junk after the NUL that ends a name.
        if (const qsizetype nul = column.name.indexOf(QChar(u'\0')); nul >= 0)
            column.name.truncate(nul);
        // Where the column comes from as the driver describes it: Qt's
        // field names the alias, and no schema.
        const SQLHANDLE stmt = odbcHandle(query.result() ? query.result()->handle() : QVariant());
        column.baseTable = describedName(stmt, index, SQL_DESC_BASE_TABLE_NAME);
        column.baseColumn = column.baseTable.isEmpty() ? QString() : describedName(stmt, index, SQL_DESC_BASE_COLUMN_NAME);
        column.baseSchema = column.baseTable.isEmpty() ? QString() : describedName(stmt, index, SQL_DESC_SCHEMA_NAME);
        if (column.baseColumn.isEmpty())
            column.baseTable.clear();
        // sqliteodbc's long names: the name the FROM clause gives a table
        // or view, a dot and the column's whole name; an alias comes as it
        // is, and so does an expression, whose short name (the driver's own,
        // cut after the last dot) it keeps. (Where a field is written, its
        // origin is SQLite's own: takeSqliteOrigins.)
        if (family_ == OdbcFamily::SQLite)
            for (QString *name : {&column.name, &column.baseColumn}) {
                const qsizetype cut = column.baseTable.isEmpty()              ? name->lastIndexOf(u'.')
                    : name->startsWith(column.baseTable + u'.') ? column.baseTable.size()
                                                                : name->indexOf(u'.');
                if (cut >= 0)
                    name->remove(0, cut + 1);
            }
        if (field.typeID() == kSqlNumeric || field.typeID() == kSqlDecimal) {
            column.type = ftBCD;
            // psqlODBC reports numeric(5,-2)'s raw modifier bits (2046) as
            // its scale: more places than digits in all is none to pad to.
            const int scale = reportedScale(field);
            column.scale = scale > field.length() ? -1 : scale;
        }
        // Qt reads times to the millisecond; the driver's text keeps every digit.
        column.exactText = isTimeType(field.typeID());
    }

    // The driver's text of a time cell, read before Qt reads the cell (Qt
    // reads the columns in order, so this one has not been read yet).
    QVariant exactValue(const QSqlQuery &query, int column) const override
    {
        const QSqlField field = query.record().field(column);
        if (!isTimeType(field.typeID()))
            return query.value(column);
        const SQLHANDLE stmt = odbcHandle(query.result() ? query.result()->handle() : QVariant());
        char text[64] = {};
        SQLLEN size = 0;
        if (!stmt || !SQL_SUCCEEDED(SQLGetData(stmt, SQLUSMALLINT(column + 1), SQL_C_CHAR, text, sizeof text, &size)))
            return query.value(column);
        if (size == SQL_NULL_DATA)
            return QVariant(field.metaType());
        return odbcTimeValue(QString::fromLatin1(text, qstrnlen(text, sizeof text)), field.metaType());
    }

    // ODBC has no question for it (the driver's autocommit stays on under a
    // BEGIN the user ran), and asking the server is each engine's own trick:
    // the texts that ran tell it. A failed COMMIT on PostgreSQL has ended
    // the transaction too (the server rolled it back).
    bool inTransaction() const override { return userTransaction_ && !lost_; }
    void noteTextRan(const QString &nativeText, bool ran) override
    {
        const TransactionDialect dialect{family_ == OdbcFamily::PostgreSQL, family_ == OdbcFamily::FreeTDS};
        const bool after = transactionOpenAfter(nativeText, userTransaction_, dialect);
        if (ran || (family_ == OdbcFamily::PostgreSQL && !after))
            userTransaction_ = after;
    }

    // The drivers that tell the tables apart by the engine's own plan.
    void resolveBaseTables(QList<ColumnDescription> &columns, const CursorRequest &statement) const override
    {
        if (family_ == OdbcFamily::PostgreSQL)
            placeByReads(columns, postgresPlanReads(*this, statement), true);
        else if (family_ == OdbcFamily::SQLite) {
            takeSqliteOrigins(columns, statement.sql);
            placeByReads(columns, sqlitePlanReads(*this, statement), false);
        }
        else
            QtSession::resolveBaseTables(columns, statement);
    }
    bool namesCaseSensitive() const override { return family_ == OdbcFamily::PostgreSQL; }
    qint64 totalChanges() const override
    {
        QSqlQuery q(qtDatabase());
        if (family_ != OdbcFamily::SQLite || !q.exec(QStringLiteral("SELECT total_changes()")) || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }

private:
    // sqliteodbc names a column's alias as its base column (a AS b: b):
    // SQLite's own origins of the statement on the same file replace the
    // driver's; where they cannot be had, no column is written.
    void takeSqliteOrigins(QList<ColumnDescription> &columns, const QString &sql) const
    {
        const ConnectionString given = ConnectionString::parse(setup().connectionString);
        const QString file = given.value(QStringLiteral("Database"));
        const QList<ColumnDescription> origins = file.isEmpty() ? QList<ColumnDescription>()
                                                                : sqliteColumnOrigins(file, sql);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            ColumnDescription &c = columns[i];
            if (origins.size() != columns.size()) {
                if (!c.baseTable.isEmpty())
                    c.readOnlyBecause = unplacedColumnReason();
                continue;
            }
            c.baseSchema = origins[i].baseSchema;
            c.baseTable = origins[i].baseTable;
            c.baseColumn = origins[i].baseColumn;
        }
    }

    static QString describedName(SQLHANDLE stmt, int index, SQLUSMALLINT field)
    {
        SQLWCHAR buffer[512] = {};
        SQLSMALLINT bytes = 0;
        if (!stmt || !SQL_SUCCEEDED(SQLColAttributeW(stmt, SQLUSMALLINT(index + 1), field, buffer, sizeof buffer, &bytes,
                                                     nullptr)))
            return {};
        const qsizetype chars = std::min<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), std::size(buffer) - 1);
        QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), chars);
        if (const qsizetype nul = name.indexOf(QChar(u'\0')); nul >= 0)
            name.truncate(nul);
        return name;
    }

    OdbcFamily family_ = OdbcFamily::Other;
    int rowsPerTrip_ = 0;
    mutable bool lost_ = false;
    bool userTransaction_ = false;
};

} // namespace

QVariant odbcTimeValue(const QString &text, QMetaType type)
{
    const QString s = text.trimmed();
    QVariant value;
    // Qt reads 24:00:00 as midnight; it is the end of the day: the last millisecond for filters.
    if (type.id() == QMetaType::QTime && s.startsWith(QLatin1String("24:")))
        return QVariant::fromValue(PreciseTime{QTime(23, 59, 59, 999), s});
    if (type.id() == QMetaType::QTime) {
        const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
        if (t.isValid())
            value = t;
    } else if (const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs); dt.isValid()) {
        value = dt;
    } else {
        // A time the local clock skipped (the change to summer time) is kept
        // as written, so it shows and writes back unchanged; filters read the
        // instant that far past midnight.
        const QDateTime asUtc = QDateTime::fromString(s + u'Z', Qt::ISODateWithMs);
        const QDateTime midnight(asUtc.date(), QTime(0, 0));
        if (asUtc.isValid() && midnight.isValid())
            return QVariant::fromValue(PreciseTime{midnight.addMSecs(asUtc.time().msecsSinceStartOfDay()), s});
    }
    if (!value.isValid()) // not a time Qt reads: the driver's text as it came
        return QVariant(s);
    if (!hasSubMillisecondDigits(s))
        return value;
    return QVariant::fromValue(PreciseTime{value, s});
}

void *odbcHandle(const QVariant &h)
{
    if (!h.isValid() || (qstrcmp(h.typeName(), "SQLHANDLE") != 0 && qstrcmp(h.typeName(), "void*") != 0))
        return nullptr;
    return *static_cast<SQLHANDLE const *>(h.constData());
}

bool isLostConnectionState(const char *sqlState)
{
    // Class 08 (connection exception: 08S01 link failure, 08003 not open,
    // 08006 failure...) and PostgreSQL's server shutdowns (57P01..57P03).
    return qstrncmp(sqlState, "08", 2) == 0 || qstrncmp(sqlState, "57P0", 4) == 0;
}

namespace {

QuoteStyle quotingOf(OdbcFamily family, const QSqlDatabase &db)
{
    if (family == OdbcFamily::FreeTDS)
        return QuoteStyle::Brackets;
    const QString probe = db.driver()->escapeIdentifier(QStringLiteral("x"), QSqlDriver::TableName);
    return probe.startsWith(u'[') ? QuoteStyle::Brackets
           : probe.startsWith(u'`') ? QuoteStyle::Backtick
                                    : QuoteStyle::Double;
}

} // namespace

QString odbcDriverLibrary(const ConnectionString &odbc)
{
    if (odbc.contains(QStringLiteral("Driver")))
        return driverLibraryOf(odbc.value(QStringLiteral("Driver")));
    const QString dsn = odbc.value(QStringLiteral("DSN"));
    if (dsn.isEmpty())
        return {};
    return driverLibraryOf(profileString(dsn, "Driver", "odbc.ini"));
}

OdbcFamily odbcFamily(const QString &driverLibrary)
{
    const QString file = QFileInfo(driverLibrary).fileName().toLower();
    if (file.contains(u"psqlodbc"))
        return OdbcFamily::PostgreSQL;
    if (file.contains(u"sqlite3odbc") || file.contains(u"sqliteodbc"))
        return OdbcFamily::SQLite;
    if (file.contains(u"tdsodbc"))
        return OdbcFamily::FreeTDS;
    return OdbcFamily::Other;
}

std::unique_ptr<Session> openOdbcSession(const OdbcOpen &open)
{
    const bool readOnly = open.mode == cmRead;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), uniqueConnectionName(open.source));
    // Qt's driver takes a string without "DRIVER=" or "SERVER=" in it for a
    // DSN name and puts "DSN=" in front itself.
    QString name = open.odbcString;
    if (!name.contains(u"DRIVER=", Qt::CaseInsensitive) && !name.contains(u"SERVER=", Qt::CaseInsensitive) &&
        name.startsWith(u"DSN=", Qt::CaseInsensitive))
        name = name.mid(4);
    db.setDatabaseName(name);
    QStringList options{QStringLiteral("SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3"), QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5")};
    // Only a hint to most drivers; the engines that can enforce it do below.
    if (readOnly)
        options.append(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
    db.setConnectOptions(options.join(u';'));
    // A connect to a server that does not answer can be given up by Cancel:
    // the driver's connect waits on a helper.
    openOrThrow(db, open.source, open.secret, [&db] {
        if (!StatementTrace::anyWorking())
            return db.open();
        const OdbcWaitingCall scope(OdbcWaitingCall::Connect);
        return db.open();
    });
    SessionSetup setup{Engine::Odbc, open.source, open.given, readOnly, open.mode,
                       quotingOf(open.family, db), open.streams, open.secret};
    auto session = std::make_unique<OdbcSession>(db, setup);
    db = QSqlDatabase();
    session->setFamily(open.family, open.rowsPerTrip);
    if (readOnly && open.family == OdbcFamily::SQLite)
        session->execOwn(QStringLiteral("PRAGMA query_only=1"));
    return session;
}

} // namespace vettrel
