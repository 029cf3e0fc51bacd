#pragma once
// Finds the :name parameters of an SQL text, as the command and the query
// do while ParamCheck is on.
#include <QString>
#include <QStringList>

namespace vettrel {

// The distinct parameter names of `sql`, in the order they first appear and
// spelled as they first appear; names that differ only in case are one
// parameter. A name is letters (any script), digits and underscores after a
// single ':'. Text in '...', "..." and [...], -- and /* */ comments, '::'
// casts with the type name after them, and ':=' are skipped.
// With dollarQuotes (PostgreSQL), $$...$$, $tag$...$tag$ and E'...' (with
// backslash escapes) are strings too.
QStringList scanParameters(const QString &sql, bool dollarQuotes = false);

// The text with each :name written as $1, $2, ... (PostgreSQL's own
// placeholders; one name is one number wherever it stands), and the names
// in number order, spelled as they first appear. Skips what scanParameters skips.
struct NumberedParameters {
    QString text;
    QStringList names;
};
NumberedParameters numberedParameters(const QString &sql, bool dollarQuotes);

// Whether a transaction is open after a text ran, given whether one was
// before: follows the statements that begin and end one (BEGIN, START
// TRANSACTION, COMMIT, END, ROLLBACK but not ROLLBACK TO, ABORT), each
// judged by its leading words, skipping what scanParameters skips. For a
// driver whose engine cannot be asked (ODBC).
struct TransactionDialect {
    bool dollarQuotes = false; // PostgreSQL's strings
    bool transactSql = false;  // SQL Server: bare BEGIN and END are blocks
};
bool transactionOpenAfter(const QString &sql, bool open, const TransactionDialect &dialect);

} // namespace vettrel
