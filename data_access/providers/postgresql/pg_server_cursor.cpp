#include "data_access/providers/postgresql/pg_server_cursor.h"
#include "data_access/param_scanner.h"
#include "data_access/statement_trace.h"
#include <QSqlError>

namespace vettrel {

namespace {

// A fixed name is enough: cursor names are private to a server session, and each cursor here has
// its own connection.
const QString kCursor = QStringLiteral("vettrel_cursor");
// The first page is the first screen; the pages after it grow, so that
// reading on to the end takes few round trips.
constexpr int kFirstPage = 256;
constexpr int kLargestPage = 16384;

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
                           QStringLiteral("CONNECT %1").arg(connectionStringWithoutPassword(login.given)),
                           TraceKind::ServerCursor);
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
    // The session is the cursor's own: planned for its first rows. Past
    // jit_above_cost the server compiles the plan before the first FETCH,
    // which a first screen of a large table waits for.
    cursor->run(QStringLiteral("SET jit = off"));
    if (!cursor->run(QStringLiteral("BEGIN")))
        return nullptr;
    // The parameters go as values of their own, never into the text.
    const QString declare = QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(kCursor);
    const NumberedParameters numbered = numberedParameters(request.sql, true);
    BoundValues bound;
    for (const QString &name : numbered.names)
        bound.append({name, request.values.value(name)});
    trace = StatementTrace(*cursor->session_, request.component, declare + numbered.text, TraceKind::Text, bound);
    QSqlQuery q = cursor->session_->newQuery(false, true);
    // Prepared: one statement, so a text of several is refused as a syntax error.
    q.prepare(declare + request.sql);
    for (const QString &name : numbered.names)
        q.bindValue(u':' + name, request.values.value(name));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        const EOleException failure(trace.fail(driverText(error)), request.component, error.nativeErrorCode());
        // Not a query a cursor holds (several statements, a WITH that
        // writes): the caller runs it as a statement of its own.
        if (failure.nativeCode() == u"42601" || failure.nativeCode() == u"0A000")
            return nullptr;
        throw failure;
    }
    cursor->open_ = true;
    return cursor;
}

bool PgServerCursor::run(const QString &sql)
{
    StatementTrace trace(*session_, component_, sql, TraceKind::ServerCursor);
    QSqlQuery q = session_->newQuery(false, true);
    if (!q.exec(sql)) {
        trace.fail(driverText(q.lastError()));
        return false;
    }
    trace.end(-1);
    return true;
}

std::shared_ptr<QSqlQuery> PgServerCursor::fetch()
{
    std::shared_ptr<QSqlQuery> page(new QSqlQuery(session_->newQuery(exactDecimals_, false)),
                                    PgCursorPage{shared_from_this()});
    QSqlQuery &q = *page;
    const QString sql = QStringLiteral("FETCH %1 FROM %2").arg(pageSize_).arg(kCursor);
    StatementTrace trace(*session_, component_, sql, TraceKind::ServerCursor);
    if (!q.exec(sql)) {
        ended_ = true;
        if (session_->isBroken())
            *lost_ = true;
        throw EOleException(trace.fail(driverText(q.lastError())), component_, q.lastError().nativeErrorCode());
    }
    trace.end(q.size());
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
