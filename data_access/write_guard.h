#pragma once
// What a write that must change one row can be undone by: a transaction of
// its own, or a savepoint inside the one the user began (committing that
// one would write what the user may still roll back, and a refused write
// must not abort it). Without either (the driver has no transactions)
// nothing can be undone. Undone unless kept. Each of its statements is
// traced for the component that writes: a slow COMMIT shows the progress
// window and can be cancelled.
#include "data_access/providers/session.h"
#include "data_access/statement_trace.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <functional>

namespace vettrel {

class WriteGuard {
public:
    WriteGuard(Session &session, const QString &component);
    ~WriteGuard() { undo(); }
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;

    // False, with the engine's error, when the engine refused to begin the
    // write (SQLite: another connection kept writing past the busy timeout).
    bool begun(QSqlError &error) const
    {
        error = begun_;
        return mode_ != Failed;
    }
    void undo();
    // False, with the engine's error (or the cancel's text), when the write
    // could not be kept.
    bool keep(QSqlError &error);

private:
    enum Mode { None, Own, OwnStatement, Savepoint, Failed };
    enum class Step { Begin, Commit, Rollback };
    bool exec(const QString &sql, TraceKind kind, QSqlError *error = nullptr);
    // The driver's own transaction call, under the text it stands for.
    bool driverStep(Step step, QSqlError *error = nullptr);
    bool traced(const QString &text, TraceKind kind, const std::function<bool(QSqlQuery &)> &call, bool ownQuery,
                QSqlError *error);

    Session &session_;
    QString component_;
    QSqlDatabase db_;
    Mode mode_ = None;
    QSqlError begun_;
};

} // namespace vettrel
