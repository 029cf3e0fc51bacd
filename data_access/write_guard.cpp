#include "data_access/write_guard.h"
#include <QSqlQuery>

namespace vettrel {

WriteGuard::WriteGuard(Session &session) : session_(session), db_(session.database())
{
    if (session.inTransaction())
        mode_ = exec(QStringLiteral("SAVEPOINT vettrel_row")) ? Savepoint : None;
    else if (session.engine() == Engine::SQLite)
        // Its write lock at once: a deferred transaction that read first
        // cannot wait for another writer, it is refused at its first write.
        mode_ = exec(QStringLiteral("BEGIN IMMEDIATE"), &begun_) ? OwnStatement : Failed;
    else
        mode_ = db_.transaction() ? Own : None;
}

void WriteGuard::undo()
{
    if (mode_ == Savepoint) {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT vettrel_row"));
        exec(QStringLiteral("RELEASE SAVEPOINT vettrel_row"));
    } else if (mode_ == Own) {
        db_.rollback();
    } else if (mode_ == OwnStatement) {
        exec(QStringLiteral("ROLLBACK"));
    }
    mode_ = None;
}

bool WriteGuard::keep(QSqlError &error)
{
    bool kept = true;
    if (mode_ == Savepoint) {
        kept = exec(QStringLiteral("RELEASE SAVEPOINT vettrel_row"), &error);
    } else if (mode_ == Own) {
        kept = db_.commit();
        if (!kept)
            error = db_.lastError();
    } else if (mode_ == OwnStatement) {
        kept = exec(QStringLiteral("COMMIT"), &error);
    }
    if (kept)
        mode_ = None;
    return kept;
}

bool WriteGuard::exec(const QString &sql, QSqlError *error)
{
    QSqlQuery q = session_.newQuery(false, true);
    const bool ok = q.exec(sql);
    if (!ok && error)
        *error = q.lastError();
    return ok;
}

} // namespace vettrel
