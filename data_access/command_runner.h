#pragma once
// Runs one text on a session the way a command does: named parameters when
// ParamCheck is on, and a prepared statement kept while Prepared is on.
#include "data_access/providers/session.h"
#include "data_access/statement_trace.h"
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace vettrel {

class CommandRunner {
public:
    struct Options {
        bool paramCheck = true;
        bool prepared = false;
        bool forwardOnly = true;
        bool exactDecimals = false;
        bool fetches = false; // the caller reads the rows: takeTrace() carries on
        // A query read a page at a time: on a server cursor of its own where
        // the engine declares one (Session::declareCursor).
        bool serverCursor = false;
    };

    // The parameter names found in the text (empty while ParamCheck is off).
    QStringList parameterNames(const QString &text, bool paramCheck) const;

    // Executes the text; refusals of the database are EOleException, missing
    // parameter values an EDatabaseError naming them, `name` in front.
    // The query is shared with the prepared-statement cache while Prepared is on.
    std::shared_ptr<QSqlQuery> run(Session &session, const QString &text, const QMap<QString, QVariant> &values,
                  const Options &options, const QString &name);

    // The last statement run, as the engine ran it, for the plan of its rows.
    const Session::CursorRequest &lastStatement() const { return statement_; }

    // The trace of the last run's rows, for a caller that fetches them.
    StatementTrace takeTrace() { return std::move(trace_); }

    // Forgets the prepared statement (text or session changed, session closing).
    void reset() { prepared_.reset(); preparedOn_ = nullptr; }

private:
    std::shared_ptr<QSqlQuery> prepared_;
    const Session *preparedOn_ = nullptr;
    QString preparedText_;
    Options preparedOptions_;
    StatementTrace trace_;
    Session::CursorRequest statement_;
};

} // namespace vettrel
