#pragma once
// A text as PostgreSQL's simple query reads it: the statements between its
// semicolons (outside strings, quoted names, dollar quotes and comments),
// and its ? placeholders as $1, $2, ... so that a failure can name the
// statement it came from and positional values reach the server as its own.
#include <QString>
#include <QStringList>

namespace vettrel {

struct PgBatch {
    // The statements that run, trimmed, in order: empty ones and ones of
    // comments alone run nothing (the server skips them too).
    QStringList statements;

    static PgBatch split(const QString &sql);
    // The text with each ? outside strings and comments written $n.
    static QString numberedPositional(const QString &sql);
};

} // namespace vettrel
