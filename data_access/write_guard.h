#pragma once
// What a write that must change one row can be undone by: a transaction of
// its own, or a savepoint inside the one the user began (committing that
// one would write what the user may still roll back, and a refused write
// must not abort it). Without either (the driver has no transactions)
// nothing can be undone. Undone unless kept.
#include "data_access/providers/session.h"
#include <QSqlDatabase>
#include <QSqlError>

namespace vettrel {

class WriteGuard {
public:
    explicit WriteGuard(Session &session);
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
    // False, with the engine's error, when the write could not be kept.
    bool keep(QSqlError &error);

private:
    enum Mode { None, Own, OwnStatement, Savepoint, Failed };
    bool exec(const QString &sql, QSqlError *error = nullptr);

    Session &session_;
    QSqlDatabase db_;
    Mode mode_ = None;
    QSqlError begun_;
};

} // namespace vettrel
