#include "data_access/providers/postgresql/pg_session.h"
#include "data_access/providers/statement_reads.h"
#include "data_access/precise_time.h"
#include "data_access/providers/postgresql/pg_oids.h"
#include "data_access/providers/postgresql/pg_row_cursor.h"
#include "data_access/providers/postgresql/pg_server_cursor.h"
#include "data_access/statement_trace.h"
#include <QSqlDriver>
#include <QSqlField>
#include <algorithm>
#include <cmath>

namespace vettrel {

namespace {
// A numeric modifier's scale bits: eleven, two's complement (numeric(5,-2)
// rounds to hundreds). A negative scale leaves no digits after the point.
int numericScale(int bits)
{
    return std::max(((bits & 0x7ff) ^ 0x400) - 0x400, 0);
}

// Qt's value of a date the server wrote with " BC", in Qt's years (44 BC is -44).
QVariant yearBeforeChrist(const QVariant &qt)
{
    const auto bc = [](QDate d) { return QDate(-d.year(), d.month(), d.day()); };
    if (qt.typeId() == QMetaType::QDate)
        return bc(qt.toDate());
    if (qt.typeId() == QMetaType::QDateTime) {
        QDateTime dt = qt.toDateTime();
        dt.setDate(bc(dt.date()));
        return dt;
    }
    return qt;
}
} // namespace

PgSession::PgSession(QSqlDatabase db, SessionSetup setup, OpenRequest request)
    : QtSession(std::move(db), std::move(setup)), request_(std::move(request))
{
}

bool PgSession::isBroken() const
{
    PGconn *pg = connection();
    // Reads what has arrived, without asking the server anything: a
    // server that went away has closed this socket too.
    if (pg && cursorLost_->load() && PQstatus(pg) == CONNECTION_OK)
        PQconsumeInput(pg);
    return pg && PQstatus(pg) == CONNECTION_BAD;
}

bool PgSession::inTransaction() const
{
    const PgDriver *driver = pgDriver();
    const PGTransactionStatusType status = driver ? driver->transactionStatus() : PQTRANS_UNKNOWN;
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

// The name goes to to_regclass as a bound text, so the server parses it
// as a name and nothing else; the key comes from pg_index by the oid.
RowIdentity PgSession::rowIdentity(const QString &table) const
{
    QSqlQuery q = newQuery(false, true);
    q.prepare(QStringLiteral("SELECT c.oid, c.relkind, c.relhassubclass FROM pg_class c WHERE c.oid = to_regclass(?)"));
    q.addBindValue(table);
    if (!execTraced(*this, q, TraceKind::KeyLookup) || !q.next())
        return {};
    const qlonglong oid = q.value(0).toLongLong();
    const QString kind = q.value(1).toString();
    const bool inherited = q.value(2).toBool();
    q.finish();
    RowIdentity out;
    // A partitioned table's ctid repeats across its partitions.
    out.rowId = kind == u"r" ? QStringLiteral("ctid") : QString();
    out.rowIdMoves = true;
    if (kind == u"r" && inherited)
        out.rowIdSql = QStringLiteral("CAST(tableoid AS text) || CAST(ctid AS text)");
    out.returning = kind == u"r" || kind == u"p";
    q.prepare(QStringLiteral("SELECT a.attname FROM pg_index i "
                             "CROSS JOIN LATERAL unnest(CAST(i.indkey AS int2[])) WITH ORDINALITY AS k(attnum, n) "
                             "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
                             "WHERE i.indrelid = ? AND i.indisprimary ORDER BY k.n"));
    q.addBindValue(oid);
    if (execTraced(*this, q, TraceKind::KeyLookup))
        while (q.next())
            out.key << q.value(0).toString();
    return out;
}

// Names the tables libpq numbered (describeColumns) from the catalog; the
// plan tells whether each was read once.
void PgSession::resolveBaseTables(QList<ColumnDescription> &columns, const CursorRequest &statement) const
{
    QSqlQuery q = newQuery(false, true);
    q.prepare(QStringLiteral("SELECT n.nspname, c.relname, a.attname FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "JOIN pg_attribute a ON a.attrelid = c.oid WHERE c.oid = ? AND a.attnum = ?"));
    bool named = false;
    for (ColumnDescription &c : columns) {
        if (c.baseTableOid == 0 || !c.baseTable.isEmpty())
            continue;
        q.addBindValue(qlonglong(c.baseTableOid));
        q.addBindValue(c.baseColumnNumber);
        if (execTraced(*this, q, TraceKind::BaseTables) && q.next()) {
            c.baseSchema = q.value(0).toString();
            c.baseTable = q.value(1).toString();
            c.baseColumn = q.value(2).toString();
            named = true;
        }
        q.finish();
    }
    if (!named)
        return;
    // The driver binds values with the text (no PREPARE), so EXPLAIN takes them.
    placeByReads(columns, postgresPlanReads(*this, statement), true);
}

QList<ColumnDescription> PgSession::describeColumns(const QSqlQuery &query, bool exactDecimals) const
{
    const PGresult *result = pgResultOf(query);
    if (!result)
        return QtSession::describeColumns(query, exactDecimals);
    QList<ColumnDescription> out;
    for (int i = 0; i < PQnfields(result); ++i) {
        const int oid = int(PQftype(result, i));
        const QString name = QString::fromUtf8(PQfname(result, i));
        ColumnDescription c{name, {}, name, fieldTypeOf(qtTypeOfOid(oid))};
        c.baseTableOid = PQftable(result, i);
        c.baseColumnNumber = PQftablecol(result, i);
        c.exactText = pgoid::keepsText(oid);
        if (oid == pgoid::Numeric) {
            // numeric(p,s) carries (p << 16 | s) + 4; unconstrained, -1
            const int modifier = PQfmod(result, i);
            c.type = exactDecimals ? ftBCD : ftFloat;
            c.scale = modifier >= 4 ? numericScale(modifier - 4) : -1;
        }
        out.append(c);
    }
    return out;
}

// The server's text of a time value, kept beside Qt's reading of it when
// it holds more than milliseconds or a zone Qt's value drops.
QVariant PgSession::exactValue(const QSqlQuery &query, int column) const
{
    const QVariant qt = query.value(column);
    const PGresult *result = qt.isNull() ? nullptr : pgResultOf(query);
    if (!result || !pgoid::keepsText(int(PQftype(result, column))))
        return qt;
    // A streamed (single-row) result holds the current row alone.
    const int row = PQntuples(result) == 1 ? 0 : query.at();
    if (row < 0 || row >= PQntuples(result) || PQgetisnull(result, row, column))
        return qt;
    const QString text = QString::fromUtf8(PQgetvalue(result, row, column));
    // A QTime cannot hold the zone of a time with time zone either.
    const bool zoneLost = qt.typeId() == QMetaType::QTime && (text.contains(u'+') || text.contains(u'-'));
    // Qt reads "0044-03-15 BC" as the year 44 and "infinity" as no date.
    const bool beforeChrist = text.endsWith(QLatin1String(" BC")), infinite = text.endsWith(QLatin1String("infinity"));
    if (text.startsWith(QLatin1String("24:"))) // the end of a day, past any QTime: the last millisecond for filters
        return QVariant::fromValue(PreciseTime{QTime(23, 59, 59, 999), text});
    if (!hasSubMillisecondDigits(text) && !zoneLost && !beforeChrist && !infinite)
        return qt;
    return QVariant::fromValue(PreciseTime{beforeChrist ? yearBeforeChrist(qt) : qt, text});
}

// Doubles that are no plain number (-0, NaN) go as texts, which the server
// reads as the column's type.
QVariant PgSession::bindable(const QVariant &value) const
{
    if (!value.isNull() && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)) {
        const double d = value.toDouble();
        if (qIsNaN(d))
            return QStringLiteral("NaN");
        if (d == 0 && std::signbit(d))
            return QStringLiteral("-0");
    }
    // A date-time goes as the wall clock with its offset, the value typed,
    // in either column (a timestamp drops the offset, never shifts it).
    if (!value.isNull() && value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()) {
        const QDateTime dt = value.toDateTime();
        const int offset = dt.offsetFromUtc();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
            + QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 3600, std::abs(offset) / 60 % 60);
    }
    return QtSession::bindable(value);
}

const PgDriver *PgSession::pgDriver() const
{
    const QSqlDatabase &db = qtDatabase();
    return db.isValid() ? dynamic_cast<const PgDriver *>(db.driver()) : nullptr;
}

PGconn *PgSession::connection() const
{
    const PgDriver *driver = pgDriver();
    return driver ? driver->connection() : nullptr;
}

std::unique_ptr<RowCursor> PgSession::openCursor(const std::shared_ptr<QSqlQuery> &query)
{
    const bool forServer = std::exchange(serverStream_, false);
    if (const PgCursorPage *page = std::get_deleter<PgCursorPage>(query))
        return std::make_unique<PgRowCursor>(*this, query, page->cursor);
    // A stream (a result a row) or a whole result (a text of several statements).
    const PGresult *result = pgResultOf(*query);
    // A client open reads every row unless it fails: a rest let go is not
    // wanted. A server open's stream may be a statement that writes; its
    // rest is read to the end.
    if (!forServer)
        stopRestWhenLetGo(*query);
    if (result && (PQresultStatus(result) == PGRES_SINGLE_TUPLE || PQresultStatus(result) == PGRES_TUPLES_OK))
        return std::make_unique<PgRowCursor>(*this, query);
    return QtSession::openCursor(query);
}

std::shared_ptr<QSqlQuery> PgSession::declareCursor(const CursorRequest &request, StatementTrace &trace)
{
    // A transaction the user began sees rows no other session sees: the
    // rows are read here, in it.
    serverStream_ = true; // unless declared below
    if (inTransaction() || !PgServerCursor::canHold(request.sql))
        return nullptr;
    std::shared_ptr<PgServerCursor> cursor;
    try {
        cursor = PgServerCursor::declare(request_, request, trace, cursorLost_);
    } catch (const EOleException &) {
        *cursorLost_ = true; // the server may be gone: this socket tells
        throw;
    }
    if (!cursor)
        return nullptr;
    serverStream_ = false;
    try {
        return cursor->fetch();
    } catch (const EOleException &e) {
        throw EOleException(trace.fail(e.message()), request.component, e.nativeCode());
    }
}

} // namespace vettrel
