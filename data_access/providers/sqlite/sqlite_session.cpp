/*
 * Runs SQL on SQLite through Qt's driver and, where Qt gives too little, through the raw handle
 * beneath it. openSqliteFile makes the connection and installs the progress and busy handlers;
 * sessions are then built over it, and their methods fetch the handle afresh for batches, error
 * offsets, change counts and transaction state. Column types come from the declared type in the
 * schema, and text cells are turned into dates, numbers or booleans to match, keeping the original
 * text when it does not convert. The sqlite3_* calls work on objects made by Qt's driver, so both
 * must use the same SQLite library.
 */
#include "data_access/providers/sqlite/sqlite_session.h"
#include "data_access/precise_time.h"
#include "data_access/providers/statement_reads.h"
#include "data_access/statement_trace.h"
#include <QDateTime>
#include <QMap>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlResult>
#include <sqlite3.h>

namespace vettrel {

// Gives the driver's own sqlite3 pointer, or null when the connection is invalid or belongs to
// another driver. The connection stays its owner: callers must not close the pointer or keep it
// past the connection.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The type name is checked before the cast because the variant's bytes are read as a raw
    // pointer; another driver's handle would otherwise be taken for a sqlite3*.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// The statement still belongs to the query, so callers may read its metadata but must not finalize
// it. Null means there is no result or it is not a SQLite one.
sqlite3_stmt *sqliteStatementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return nullptr;
    const QVariant v = result->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

namespace {

// Runs inside sqlite3_step every few thousand instructions: the progress
// window gets its events there, and a non-zero answer interrupts the step.
int pulseWhileWorking(void *)
{
    // A true pulse makes the running sqlite3_step end with SQLITE_INTERRUPT, so a cancel reaches
    // the user as an ordinary statement error.
    return StatementTrace::pulse() ? 1 : 0;
}
constexpr int kPulseInstructions = 4000;

// A database another connection has locked is waited for as long as the
// busy timeout says, in short sleeps that let the progress window through;
// Cancel ends the wait.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusySleepMs = 10;
// SQLite passes how often it has already called this for the same lock. With 10 ms sleeps, call
// number 500 reaches 500 * 10 = 5000 ms and gives up; returning 0 makes the statement fail with
// SQLITE_BUSY, and 1 makes SQLite try again. Only the sleeps are counted, so time spent in pulse()
// lengthens the wait.
int waitWhileLocked(void *, int attempts)
{
    if (attempts * kBusySleepMs >= kBusyTimeoutMs || StatementTrace::pulse())
        return 0;
    sqlite3_sleep(kBusySleepMs);
    return 1;
}
} // namespace

// Maps a declared type such as "DECIMAL(10,2)" to a field type and scale. A name that is not
// listed, or a declaration the pattern does not match, leaves the column as the caller filled it.
void describeDeclaredType(const QString &declaredType, ColumnDescription &column)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    // Expressions and columns declared without a type arrive here empty. Wide string is only the
    // starting point, and typeFromData marks that the type was not declared.
    if (declaredType.trimmed().isEmpty()) {
        column.type = ftWideString;
        column.typeFromData = true;
        return;
    }
    const auto m = pattern.match(declaredType);
    if (!m.hasMatch())
        return;
    const QString t = m.captured(1).toUpper();
    // DECIMAL_TEXT and the like: a decimal kept as text (SQLite's TEXT affinity).
    if (t.startsWith(u"DECIMAL") || t.startsWith(u"NUMERIC")) {
        column.type = ftBCD;
        // DECIMAL(10,2) gives scale 2, DECIMAL(10) gives 0 because a precision alone means no
        // decimals, and a bare DECIMAL gives -1 for a scale that was not stated.
        column.scale = m.captured(3).isEmpty() ? (m.captured(2).isEmpty() ? -1 : 0) : m.captured(3).toInt();
    } else if (t == u"MONEY" || t == u"SMALLMONEY") {
        column.type = ftBCD;
        column.scale = 4;
    } else if (t == u"BIT" || t == u"BOOLEAN" || t == u"BOOL") {
        column.type = ftBoolean;
    } else if (t == u"DATE") {
        column.type = ftDate;
    } else if (t == u"TIME") {
        column.type = ftTime;
    } else if (t == u"DATETIME" || t == u"DATETIME2" || t == u"SMALLDATETIME") {
        column.type = ftDateTime;
    } else if (t == u"BIGINT") {
        column.type = ftLargeint;
    } else if (t == u"INT" || t == u"INTEGER" || t == u"SMALLINT" || t == u"TINYINT") {
        column.type = ftInteger;
    } else if (t == u"FLOAT" || t == u"REAL" || t == u"DOUBLE" || t == u"DOUBLE PRECISION") {
        column.type = ftFloat;
    } else if (t == u"VARBINARY" || t == u"BINARY" || t == u"IMAGE" || t == u"BLOB") {
        column.type = ftBlob;
    }
}

// Adds the origin and declared type that SQLite knows for a result column. The names are those of
// the underlying table and column, not of an alias in the query; for an expression SQLite returns
// null pointers, which become empty strings.
void SqliteSession::adjustColumn(ColumnDescription &column, const QSqlField &, int index, const QSqlQuery &query) const
{
    sqlite3_stmt *stmt = sqliteStatementOf(query);
    // SQLite's metadata calls depend on a valid index, so a column beyond the statement's own
    // count is left as it is.
    if (!stmt || index >= sqlite3_column_count(stmt))
        return;
    auto text = [](const char *p) { return p ? QString::fromUtf8(p) : QString(); };
    column.baseSchema = text(sqlite3_column_database_name(stmt, index));
    column.baseTable = text(sqlite3_column_table_name(stmt, index));
    column.baseColumn = text(sqlite3_column_origin_name(stmt, index));
    describeDeclaredType(text(sqlite3_column_decltype(stmt, index)), column);
}

namespace {
// The forms bindable() writes; a text read in any other form keeps its text.
QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString timeText(const QTime &t)
{
    // Milliseconds are written only when they are not zero, so one time has one text. parseSqlTime
    // relies on this when it refuses ".000".
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}
QString dateTimeText(const QDateTime &dt) { return dateText(dt.date()) + u' ' + timeText(dt.time()); }

// Parses date, time or date-time text and then writes the value back in bindable()'s form to see
// whether anything was lost. Text that does not parse is returned unchanged, still a string.
QVariant timeValue(TFieldType type, const QString &text)
{
    const QString s = text.trimmed();
    QVariant value;
    QString canonical;
    switch (type) {
    case ftDate: {
        QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid()) // a date written with a midnight time after it
            d = QDateTime::fromString(s, Qt::ISODateWithMs).date();
        if (d.isValid()) {
            value = d;
            canonical = dateText(d);
        }
        break;
    }
    case ftTime: {
        const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
        if (t.isValid()) {
            value = t;
            canonical = timeText(t);
        }
        break;
    }
    default: {
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid()) { // a bare date is midnight
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = d.startOfDay(Qt::UTC);
        }
        // The spec is relabelled, not converted: 10:00 stays 10:00 whatever the machine's zone.
        // Text with its own zone or offset is not LocalTime and passes by this step.
        if (dt.isValid() && dt.timeSpec() == Qt::LocalTime) // a wall-clock time, as the fast path reads it
            dt.setTimeSpec(Qt::UTC);
        if (dt.isValid()) {
            value = dt;
            canonical = dateTimeText(dt);
        }
    }
    }
    if (!value.isValid())
        return text;
    // The comparison uses the untrimmed text, so padding counts as a difference too. "2024-05-01
    // 10:00:00.1234567" holds more digits than a QDateTime keeps; its rewritten form differs, and
    // the value travels together with its text so the original digits are not lost.
    if (canonical == text)
        return value;
    return QVariant::fromValue(PreciseTime{value, text});
}
} // namespace

namespace {
// Two digits at p as a number; -1 when one of them is not a digit.
inline int twoDigits(const char *p)
{
    // Unsigned subtraction wraps characters below '0' to huge numbers, so the single test against
    // 10 refuses them as well as those above '9'.
    const unsigned a = unsigned(std::uint8_t(p[0])) - '0', b = unsigned(std::uint8_t(p[1])) - '0';
    return a < 10 && b < 10 ? int(a * 10 + b) : -1;
}
} // namespace

// Accepts exactly yyyy-MM-dd with a real calendar day from year 1 on. On false the output is
// untouched.
bool parseSqlDate(const char *p, int size, std::int64_t &julianDay)
{
    if (size != 10 || p[4] != '-' || p[7] != '-')
        return false;
    const int century = twoDigits(p), yy = twoDigits(p + 2), m = twoDigits(p + 5), d = twoDigits(p + 8);
    // A failed pair is -1, and OR-ing keeps its sign bit, so one test covers all four parts.
    if ((century | yy | m | d) < 0)
        return false;
    const int y = century * 100 + yy;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // For a century year yy is 0 and the century decides: 1900 gives 19 % 4 = 3, not leap; 2000
    // gives 20 % 4 = 0, leap. Other years need only their last two digits, as 100 is a multiple of
    // 4.
    const bool leap = (yy == 0 ? century : yy) % 4 == 0; // y % 4, and y % 400 for a century
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap))
        return false;
    // The Julian day number of a Gregorian date, in whole numbers: no
    // calendar object per cell on the fast path.
    const int a = m <= 2, yy2 = y + 4800 - a, mm = m + 12 * a - 3;
    // The year is counted from March, so the leap day falls at its end. For 1970-01-01: a = 1, yy2
    // = 6769, mm = 10, and 1 + 306 + 2470685 + 1692 - 67 + 16 - 32045 = 2440588, the epoch day
    // parseSqlDateTime subtracts.
    julianDay = d + (153 * mm + 2) / 5 + 365 * std::int64_t(yy2) + yy2 / 4 - yy2 / 100 + yy2 / 400 - 32045;
    return true;
}

// Gives the milliseconds since midnight: "12:34:56.700" becomes 45296 seconds * 1000 + 700 =
// 45296700. Any form other than the two timeText writes is refused.
bool parseSqlTime(const char *p, int size, std::int64_t &msecs)
{
    // HH:mm:ss, or HH:mm:ss.zzz with zzz not 000 (bindable() writes no .000)
    if ((size != 8 && size != 12) || p[2] != ':' || p[5] != ':')
        return false;
    const int h = twoDigits(p), m = twoDigits(p + 3), s = twoDigits(p + 6);
    int ms = 0;
    if (size == 12) {
        const int first = twoDigits(p + 9);
        const unsigned last = unsigned(std::uint8_t(p[11])) - '0';
        ms = p[8] == '.' && first >= 0 && last < 10 ? first * 10 + int(last) : -1;
    }
    if ((h | m | s) < 0 || h > 23 || m > 59 || s > 59 || ms < 0 || (size == 12 && ms == 0))
        return false;
    msecs = ((h * 60 + m) * 60 + s) * 1000 + ms;
    return true;
}

// Gives milliseconds since 1970-01-01 with no zone applied, negative for earlier dates:
// "1970-01-02 00:00:01" is one day plus 1000, that is 86401000. The size test comes first so p[10]
// exists before it is read; a bare date is refused here.
bool parseSqlDateTime(const char *p, int size, std::int64_t &msecs)
{
    std::int64_t day = 0, time = 0;
    if (size < 11 || p[10] != ' ' || !parseSqlDate(p, 10, day) || !parseSqlTime(p + 11, size - 11, time))
        return false;
    constexpr std::int64_t kEpochJulianDay = 2440588; // 1970-01-01
    msecs = (day - kEpochJulianDay) * 86400000 + time;
    return true;
}

// Converts a text cell to the column's type. SQLite lets a column hold text that does not fit its
// declaration, so a float or boolean that cannot be read, such as "n/a", comes back as its text
// instead of as zero or false.
QVariant sqliteTextValue(TFieldType type, const QString &text)
{
    switch (type) {
    case ftDate: case ftTime: case ftDateTime: return timeValue(type, text);
    case ftFloat: {
        bool ok = false;
        const double v = QStringView(text).trimmed().toDouble(&ok);
        return ok ? QVariant(v) : QVariant(text);
    }
    case ftBoolean: {
        const QStringView t = QStringView(text).trimmed();
        if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        return text;
    }
    default: return text;
    }
}

// Executes the batch up to its last statement and returns that one for the caller to run. "CREATE
// TABLE t(a); INSERT INTO t VALUES(1); SELECT a FROM t" runs the first two and returns the SELECT.
// No transaction is opened here, so when a later statement fails the effects of earlier ones are
// not undone by this method.
QString SqliteSession::runLeadingStatements(const QString &nativeText) const
{
    sqlite3 *db = sqliteHandle(database());
    const QByteArray utf8 = nativeText.toUtf8();
    const char *p = utf8.constData(), *const end = p + utf8.size();
    if (!db)
        return nativeText;
    auto noStatementIn = [&](const char *from) { return holdsNoStatement(QString::fromUtf8(from, qsizetype(end - from))); };
    while (true) {
        // One statement at a time: a later one may name what an earlier one creates.
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        // On a prepare error the rest of the text goes back from the failing statement on, with
        // the statements before it already executed.
        if (sqlite3_prepare_v2(db, p, int(end - p), &stmt, &tail) != SQLITE_OK)
            return QString::fromUtf8(p, qsizetype(end - p)); // the caller meets the error as for one statement
        if (!stmt && tail > p) { // an empty statement before the next one
            p = tail;
            continue;
        }
        // The last statement was prepared only to find where it ends; it is finalized without a
        // step, or it would run twice. Whatever follows it without being a statement, such as a
        // closing comment, is cut off. A null stmt here means the text is used up, and finalizing
        // null does nothing.
        if (!stmt || noStatementIn(tail)) {
            sqlite3_finalize(stmt);
            return QString::fromUtf8(p, qsizetype(tail - p));
        }
        if (sqlite3_bind_parameter_count(stmt) > 0) {
            sqlite3_finalize(stmt);
            throw EOleException(QStringLiteral("Параметры допустимы только в последнем операторе пакета."),
                                setup().provider);
        }
        int rc;
        // Rows of a leading statement are discarded, but it must be stepped to the end for its
        // whole effect to happen.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // The message is copied before sqlite3_finalize, because SQLite's buffer may be
        // overwritten by later calls on the connection.
        const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw EOleException(error, setup().provider, QString::number(rc));
        p = tail;
    }
}

// Lists tables and views of every database on the connection, attached ones included, with main
// first since the comparison yields 0 for it. The underscore in the filter is escaped because LIKE
// would take it as any character. A failed query gives an empty list.
QList<CatalogTable> SqliteSession::catalogTables() const
{
    QList<CatalogTable> out;
    QSqlQuery q = newQuery(false, true);
    if (!q.exec(QStringLiteral("SELECT schema, name, type FROM pragma_table_list "
                               "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY schema <> 'main', schema, name")))
        return out;
    while (q.next()) {
        const bool view = q.value(2).toString() == u"view";
        out.append({q.value(0).toString(), q.value(1).toString(), view,
                    view ? QStringLiteral("представление: SQLite пишет в него только через его триггеры INSTEAD OF")
                         : QString()});
    }
    return out;
}

QList<CatalogColumn> SqliteSession::catalogColumns(const CatalogTable &table) const
{
    QList<CatalogColumn> out;
    QSqlQuery q = newQuery(false, true);
    // The window count puts the number of key columns on each row, so one pass can tell a
    // single-column key from a composite one.
    q.prepare(QStringLiteral("SELECT name, type, \"notnull\", pk, count(*) FILTER (WHERE pk > 0) OVER () "
                             "FROM pragma_table_info(?, ?) ORDER BY cid"));
    q.addBindValue(table.name);
    q.addBindValue(table.schema);
    if (q.exec())
        while (q.next()) {
            // INTEGER PRIMARY KEY names the rowid, which is never NULL
            // (a NULL written there takes the next rowid), NOT NULL or not.
            const bool rowidAlias = !table.view && q.value(3).toInt() == 1 && q.value(4).toInt() == 1
                && q.value(1).toString().compare(u"INTEGER", Qt::CaseInsensitive) == 0;
            // The last value says whether the column may be NULL. "id INTEGER PRIMARY KEY" reports
            // notnull 0, pk 1 and one key column, so rowidAlias turns it to false; the same column
            // in a two-column key stays nullable.
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() == 0 && !rowidAlias});
        }
    return out;
}

std::optional<qsizetype> SqliteSession::failurePosition(const QSqlQuery &, const QString &sql, bool) const
{
    // Qt's driver gives SQLite the text as it is, prepared or not; the offset
    // is of the latest failure on the connection, -1 when it names no token.
    sqlite3 *db = sqliteHandle(database());
    const int offset = db ? sqlite3_error_offset(db) : -1;
    const QByteArray utf8 = sql.toUtf8();
    // An offset past the end cannot belong to this text, so no position is reported.
    if (offset < 0 || offset > utf8.size())
        return std::nullopt;
    // SQLite counts UTF-8 bytes, QString counts UTF-16 units. In "'я' x" the x is at byte 5 but at
    // position 4, as я takes two bytes and one unit.
    return QString::fromUtf8(utf8.left(offset)).size();
}

// Dates and times are bound as text, since SQLite has no type for them. These forms are the ones
// parseSqlDate, parseSqlTime and timeValue recognize, so a change here must be made there too.
QVariant SqliteSession::bindable(const QVariant &v) const
{
    if (v.isNull())
        return Session::bindable(v);
    switch (v.typeId()) {
    case QMetaType::QDate: return dateText(v.toDate());
    case QMetaType::QTime: return timeText(v.toTime());
    case QMetaType::QDateTime: return dateTimeText(v.toDateTime());
    default: return Session::bindable(v);
    }
}

// Finds how a row of the table can be addressed again: its primary key, a usable rowid name, and
// whether it is a plain table or a view. An unknown name or a failed lookup gives an empty
// identity. The name must have at least one part, because takeLast needs one.
RowIdentity SqliteSession::rowIdentity(const QString &table) const
{
    QStringList parts = qualifiedNameParts(table);
    const QString name = parts.takeLast();
    const QString schema = parts.isEmpty() ? QString() : parts.takeLast();
    // The schema a name resolves to: the one written when it is a database
    // of this connection (CATALOG.dbo.T names a catalog, dbo.T none), else
    // the first holding the name in SQLite's own order: temp, main, attached.
    QSqlQuery q = newQuery(false, true);
    // A comparison yields 1 or 0, so DESC puts the matching schema first. A written schema that
    // matches none scores 0 everywhere and the later terms decide.
    q.prepare(QStringLiteral("SELECT schema, type, wr FROM pragma_table_list WHERE name = ? COLLATE NOCASE "
                             "ORDER BY schema = ? COLLATE NOCASE DESC, schema = 'temp' DESC, schema = 'main' DESC"));
    q.addBindValue(name);
    q.addBindValue(schema);
    if (!execTraced(*this, q, TraceKind::KeyLookup) || !q.next())
        return {};
    const QString inSchema = q.value(0).toString(), type = q.value(1).toString();
    const bool withoutRowid = q.value(2).toInt() != 0;
    q.finish();

    RowIdentity out;
    out.returning = type == u"table";
    out.view = type == u"view";
    QStringList names;
    // Keyed by the position in the primary key, so the columns come out in key order: with PRIMARY
    // KEY (b, a) the list is b, a even when a is declared first.
    QMap<int, QString> key;
    q.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?, ?)"));
    q.addBindValue(name);
    q.addBindValue(inSchema);
    if (!execTraced(*this, q, TraceKind::KeyLookup))
        return {};
    while (q.next()) {
        names << q.value(0).toString();
        if (q.value(1).toInt() > 0)
            key.insert(q.value(1).toInt(), q.value(0).toString());
    }
    out.key = key.values();
    // A WITHOUT ROWID table has no rowid to address, and when columns hide all three names rowId
    // stays empty; the primary key is then what remains.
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

// One column with a known base table is enough to read the plan, and a single call then handles
// the whole list. With none, the columns stay as they are.
void SqliteSession::resolveBaseTables(QList<ColumnDescription> &columns, const CursorRequest &statement) const
{
    for (const ColumnDescription &c : columns)
        if (!c.baseTable.isEmpty()) {
            placeByReads(columns, sqlitePlanReads(*this, statement), false);
            return;
        }
}

// The counter runs from the opening of the connection, so a statement's effect is the difference
// between two readings. -1 means there is no handle.
qint64 SqliteSession::totalChanges() const
{
    sqlite3 *handle = sqliteHandle(qtDatabase());
    return handle ? sqlite3_total_changes64(handle) : -1;
}

// SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK, so this also
// sees transactions started by SQL text.
bool SqliteSession::inTransaction() const
{
    sqlite3 *handle = sqliteHandle(qtDatabase());
    return handle && sqlite3_get_autocommit(handle) == 0;
}

// Opens a uniquely named connection, checks that the file is readable as a database, and installs
// the handlers. The caller owns the connection and must drop its copies before removing it by
// name.
QSqlDatabase openSqliteFile(const QString &path, bool readOnly, const QString &source)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), uniqueConnectionName(source));
    db.setDatabaseName(path);
    // The URI option also governs ATTACH on this connection; EmbeddedSession::attach depends on it
    // for its file: names and mode=ro.
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs), QStringLiteral("QSQLITE_OPEN_URI")};
    if (readOnly)
        options.append(QStringLiteral("QSQLITE_OPEN_READONLY"));
    db.setConnectOptions(options.join(u';'));
    openOrThrow(db, source, {});
    // SQLite opens lazily: touch the file now so a file that is not a
    // database is refused at connect, not at the first statement.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema"))) {
        // The error is copied first because the probe holding it is destroyed next. Query and
        // connection copies must be gone before removeDatabase, which otherwise warns that the
        // connection is still in use.
        const EOleException failure = sqlFailure(probe.lastError(), source, {});
        probe = QSqlQuery();
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw failure;
    }
    sqlite3_progress_handler(sqliteHandle(db), kPulseInstructions, pulseWhileWorking, nullptr);
    // SQLite keeps one busy handler per connection, and setting a busy timeout later would replace
    // this one and with it the way to cancel a wait.
    sqlite3_busy_handler(sqliteHandle(db), waitWhileLocked, nullptr); // in place of the timeout
    return db;
}

// Learns the column origins of a query over a separate read-only connection. The statement is
// prepared but not stepped, so no rows are read; a file that does not open or SQL that does not
// compile gives an empty list.
QList<ColumnDescription> sqliteColumnOrigins(const QString &file, const QString &sql)
{
    QList<ColumnDescription> out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it has to be closed here
        // as well.
        sqlite3_close(db);
        return out;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK && stmt) {
        auto text = [](const char *p) { return p ? QString::fromUtf8(p) : QString(); };
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            ColumnDescription c;
            c.name = text(sqlite3_column_name(stmt, i));
            c.baseSchema = text(sqlite3_column_database_name(stmt, i));
            c.baseTable = text(sqlite3_column_table_name(stmt, i));
            c.baseColumn = text(sqlite3_column_origin_name(stmt, i));
            out.append(c);
        }
    }
    // The statement goes first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Runs a whole script and discards its rows. Execution stops at the first error without a
// rollback, so a script that began a transaction leaves it open; createCatalog deals with that by
// closing the connection and deleting the file.
void runSqliteScript(const QSqlDatabase &db, const QString &script, const QString &source)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        throw EOleException(QStringLiteral("Встроенный движок недоступен."), source);
    char *error = nullptr;
    if (sqlite3_exec(handle, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied into a QString before sqlite3_free
        // releases it.
        const QString text = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw EOleException(text, source);
    }
}

} // namespace vettrel
