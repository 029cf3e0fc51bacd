/*
 * Opens a transaction or savepoint on the session's connection when constructed and closes it
 * through undo() or keep(). The mode_ chosen at the start decides which closing statement fits, so
 * both read it first and clear it once the work is closed. Savepoints and SQLite's statements run
 * as SQL through exec(), other transactions through the driver's calls in driverStep(). Both end
 * in traced(), the one place that runs a call and turns its failure into an error.
 */
#include "data_access/write_guard.h"
#include <QSqlQuery>

namespace vettrel {

// Only the SQLite branch can end in Failed. A refused savepoint or driver begin leaves None:
// begun() still returns true, and undo() and keep() then send nothing.
WriteGuard::WriteGuard(Session &session, const QString &component)
    : session_(session), component_(component), db_(session.database())
{
    if (session.inTransaction())
        mode_ = exec(QStringLiteral("SAVEPOINT vettrel_row"), TraceKind::Savepoint) ? Savepoint : None;
    else if (session.engine() == Engine::SQLite)
        // Its write lock at once: a deferred transaction that read first
        // cannot wait for another writer, it is refused at its first write.
        mode_ = exec(QStringLiteral("BEGIN IMMEDIATE"), TraceKind::Transaction, &begun_) ? OwnStatement : Failed;
    else
        mode_ = driverStep(Step::Begin) ? Own : None;
}

void WriteGuard::undo()
{
    if (mode_ == Savepoint) {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT vettrel_row"), TraceKind::Savepoint);
        // Rolling back to a savepoint leaves it defined, so it is released too; otherwise one
        // would stay in the user's transaction after each undone write.
        exec(QStringLiteral("RELEASE SAVEPOINT vettrel_row"), TraceKind::Savepoint);
    } else if (mode_ == Own) {
        driverStep(Step::Rollback);
    } else if (mode_ == OwnStatement) {
        exec(QStringLiteral("ROLLBACK"), TraceKind::Transaction);
    }
    // Makes the destructor's undo() a no-op after an explicit one. Failed is cleared as well, so
    // begun() has to be asked before this.
    mode_ = None;
}

bool WriteGuard::keep(QSqlError &error)
{
    bool kept = true;
    if (mode_ == Savepoint)
        kept = exec(QStringLiteral("RELEASE SAVEPOINT vettrel_row"), TraceKind::Savepoint, &error);
    else if (mode_ == Own)
        kept = driverStep(Step::Commit, &error);
    else if (mode_ == OwnStatement)
        kept = exec(QStringLiteral("COMMIT"), TraceKind::Transaction, &error);
    // After a failed commit or release the mode stays, so the destructor still rolls the write
    // back.
    if (kept)
        mode_ = None;
    return kept;
}

bool WriteGuard::exec(const QString &sql, TraceKind kind, QSqlError *error)
{
    return traced(sql, kind, [&sql](QSqlQuery &q) { return q.exec(sql); }, true, error);
}

bool WriteGuard::driverStep(Step step, QSqlError *error)
{
    // What the driver sends: the statement on PostgreSQL, the connection's
    // attribute and the end of its transaction on ODBC.
    const bool odbc = session_.engine() == Engine::Odbc;
    switch (step) {
    case Step::Begin:
        return traced(odbc ? QStringLiteral("SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF)")
                           : QStringLiteral("BEGIN"),
                      TraceKind::Transaction, [this](QSqlQuery &) { return db_.transaction(); }, false, error);
    case Step::Commit:
        return traced(odbc ? QStringLiteral("SQLEndTran(SQL_COMMIT)") : QStringLiteral("COMMIT"),
                      TraceKind::Transaction, [this](QSqlQuery &) { return db_.commit(); }, false, error);
    case Step::Rollback:
        return traced(odbc ? QStringLiteral("SQLEndTran(SQL_ROLLBACK)") : QStringLiteral("ROLLBACK"),
                      TraceKind::Transaction, [this](QSqlQuery &) { return db_.rollback(); }, false, error);
    }
    return false;
}

bool WriteGuard::traced(const QString &text, TraceKind kind, const std::function<bool(QSqlQuery &)> &call,
                        bool ownQuery, QSqlError *error)
{
    StatementTrace trace(session_, component_, text, kind);
    QSqlQuery q = session_.newQuery(false, true);
    if (session_.runWaiting(q, [&] { return call(q); }, Session::Wait::Execute)) {
        trace.end(-1);
        return true;
    }
    // A driver call never runs through q, so its error is found on db_ instead.
    const QSqlError failed = ownQuery ? q.lastError() : db_.lastError();
    session_.noteFailure(q);
    const QString raised = trace.fail(driverText(failed));
    if (error)
        *error = QSqlError(raised, raised, failed.type(), failed.nativeErrorCode());
    return false;
}

} // namespace vettrel
