#include "data_access/providers/postgresql/pg_server_cursor.h"
#include "data_access/param_scanner.h"
#include "data_access/statement_trace.h"
#include <QDateTime>
#include <QSqlError>
#include <vector>

namespace vettrel {

namespace {

const QString kCursor = QStringLiteral("vettrel_cursor");
// The first page is the first screen; the pages after it grow, so that
// reading on to the end takes few round trips.
constexpr int kFirstPage = 256;
constexpr int kLargestPage = 16384;

// A bound value as libpq takes it: text (or bytes), and the type the server
// would give the literal Qt's driver writes for it, so a column selected
// from a parameter has the same type either way.
struct PgParameter {
    QByteArray value;
    bool null = false;
    Oid type = 0; // 0: the server infers it, as for a quoted literal
    int format = 0;
};

PgParameter pgParameter(const QVariant &v)
{
    PgParameter p;
    if (v.isNull()) {
        p.null = true;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        p.value = v.toBool() ? "t" : "f";
        p.type = 16;
        break;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        p.value = QByteArray::number(v.toInt());
        p.type = 23;
        break;
    case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
        p.value = v.toString().toLatin1();
        p.type = 20;
        break;
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        p.value = qIsNaN(d) ? QByteArray("NaN")
            : qIsInf(d)     ? QByteArray(d > 0 ? "Infinity" : "-Infinity")
                            : QByteArray::number(d, 'g', 17);
        p.type = 701;
        break;
    }
    case QMetaType::QDate:
        p.value = v.toDate().toString(Qt::ISODate).toLatin1();
        p.type = 1082;
        break;
    case QMetaType::QTime:
        p.value = v.toTime().toString(Qt::ISODateWithMs).toLatin1();
        p.type = 1083;
        break;
    case QMetaType::QDateTime:
        p.value = v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
        p.type = 1114;
        break;
    case QMetaType::QByteArray:
        p.value = v.toByteArray();
        p.type = 17;
        p.format = 1; // the bytes as they are
        break;
    default:
        p.value = v.toString().toUtf8();
    }
    return p;
}

// The server's SQLSTATE and text of a failed result.
EOleException resultFailure(const PGresult *result, PGconn *pg, const QString &component, StatementTrace &trace)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text = QString::fromUtf8(message ? message : PQerrorMessage(pg)).trimmed();
    return EOleException(trace.fail(text), component, QString::fromLatin1(state ? state : ""));
}

} // namespace

bool PgServerCursor::canHold(const QString &sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) { // blanks, comments and opening parentheses before the first word
        if (sql[i].isSpace() || sql[i] == u'(') {
            ++i;
        } else if (sql.mid(i, 2) == u"--") {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == u"/*") {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && sql[end].isLetter())
        ++end;
    const QString word = sql.mid(i, end - i).toLower();
    return word == u"select" || word == u"with" || word == u"values" || word == u"table";
}

PGresult *execWithParameters(PGconn *pg, const QString &prefix, const Session::CursorRequest &request)
{
    const NumberedParameters numbered = numberedParameters(request.sql, true);
    std::vector<PgParameter> params;
    for (const QString &name : numbered.names)
        params.push_back(pgParameter(request.values.value(name)));
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
    for (const PgParameter &p : params) {
        values.push_back(p.null ? nullptr : p.value.constData());
        lengths.push_back(int(p.value.size()));
        formats.push_back(p.format);
        types.push_back(p.type);
    }
    const QByteArray text = (prefix + numbered.text).toUtf8();
    return PQexecParams(pg, text.constData(), int(params.size()), types.data(), values.data(), lengths.data(),
                        formats.data(), 0);
}

PgServerCursor::PgServerCursor(std::unique_ptr<PgSession> session, QString component, bool exactDecimals,
                               std::shared_ptr<std::atomic<bool>> lost)
    : session_(std::move(session)), component_(std::move(component)), exactDecimals_(exactDecimals),
      lost_(std::move(lost)), pageSize_(kFirstPage)
{
}

PgServerCursor::~PgServerCursor() = default;

std::shared_ptr<PgServerCursor> PgServerCursor::declare(const OpenRequest &login, const Session::CursorRequest &request,
                                                        StatementTrace &trace,
                                                        std::shared_ptr<std::atomic<bool>> lost)
{
    StatementTrace connect(postgresSource(), catalogOfConnectionString(login.given), request.component,
                           QStringLiteral("CONNECT %1").arg(connectionStringWithoutPassword(login.given)));
    std::unique_ptr<Session> opened;
    try {
        opened = openPostgreSql(login);
    } catch (const EOleException &e) {
        throw EOleException(connect.fail(e.message()), request.component, e.nativeCode());
    }
    connect.end(-1);
    std::shared_ptr<PgServerCursor> cursor(new PgServerCursor(
        std::unique_ptr<PgSession>(static_cast<PgSession *>(opened.release())), request.component, request.exactDecimals,
        std::move(lost)));
    PGconn *pg = cursor->session_->connection();

    // The session is the cursor's own: planned for its first rows. Past
    // jit_above_cost the server compiles the plan before the first FETCH,
    // which a first screen of a large table waits for.
    cursor->run(QStringLiteral("SET jit = off"));
    if (!cursor->run(QStringLiteral("BEGIN")))
        return nullptr;
    const QString declare = QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(kCursor);
    trace = StatementTrace(*cursor->session_, request.component, declare + numberedParameters(request.sql, true).text);
    PGresult *result = cursor->waitFor([&] { return execWithParameters(pg, declare, request); });
    const bool declared = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!declared) {
        const EOleException failure = resultFailure(result, pg, request.component, trace);
        PQclear(result);
        // Not a query a cursor holds (several statements, a WITH that
        // writes): the caller runs it as a statement of its own.
        if (failure.nativeCode() == u"42601" || failure.nativeCode() == u"0A000")
            return nullptr;
        throw failure;
    }
    PQclear(result);
    cursor->open_ = true;
    return cursor;
}

bool PgServerCursor::run(const QString &sql)
{
    StatementTrace trace(*session_, component_, sql);
    const QByteArray text = sql.toUtf8();
    PGresult *result = waitFor([&] { return PQexec(session_->connection(), text.constData()); });
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (ok)
        trace.end(-1);
    else
        trace.fail(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
    PQclear(result);
    return ok;
}

// A statement sent while the progress window can show it and cancel it:
// a suspended server would otherwise hold the window (CLOSE included).
PGresult *PgServerCursor::waitFor(const std::function<PGresult *()> &send)
{
    PGresult *result = nullptr;
    QSqlQuery unused = session_->newQuery(false, true);
    session_->runWaiting(unused, [&] {
        result = send();
        return true;
    }, Session::Wait::Execute);
    return result;
}

std::shared_ptr<QSqlQuery> PgServerCursor::fetch()
{
    std::shared_ptr<QSqlQuery> page(new QSqlQuery(session_->newQuery(exactDecimals_, false)),
                                    PgCursorPage{shared_from_this()});
    QSqlQuery &q = *page;
    const QString sql = QStringLiteral("FETCH %1 FROM %2").arg(pageSize_).arg(kCursor);
    if (!session_->runWaiting(q, [&] { return q.exec(sql); }, Session::Wait::Execute)) {
        ended_ = true;
        if (session_->isBroken())
            *lost_ = true;
        throw EOleException(driverText(q.lastError()), component_, q.lastError().nativeErrorCode());
    }
    if (q.size() < pageSize_)
        ended_ = true;
    pageSize_ = std::min(pageSize_ * 4, kLargestPage);
    return page;
}

// The session is the cursor's alone: dropping it (once its last page is
// gone, ~PgServerCursor) ends the transaction and the cursor with it, and
// waits on no server. CLOSE and COMMIT waited a round trip each, for ever
// on a suspended server, and ran in destructors.
void PgServerCursor::close() { open_ = false; }

} // namespace vettrel
