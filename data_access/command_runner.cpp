#include "data_access/command_runner.h"
#include "data_access/decimal.h"
#include "data_access/errors.h"
#include "data_access/refusals.h"
#include "data_access/param_scanner.h"
#include <QSqlError>

namespace vettrel {

QStringList CommandRunner::parameterNames(const QString &text, bool paramCheck) const
{
    return paramCheck ? scanParameters(text) : QStringList();
}

std::shared_ptr<QSqlQuery> CommandRunner::run(Session &session, const QString &text, const QMap<QString, QVariant> &values,
                             const Options &options, const QString &name)
{
    const QStringList names = options.paramCheck ? scanParameters(text, session.hasDollarQuotes()) : QStringList();
    QStringList missing;
    for (const QString &n : names)
        if (!values.contains(n))
            missing << n;
    if (!missing.isEmpty())
        throw missingParameterValuesError(name, missing);

    const bool samePrepared = options.prepared && preparedOn_ == &session && preparedText_ == text
        && preparedOptions_.forwardOnly == options.forwardOnly
        && preparedOptions_.exactDecimals == options.exactDecimals
        && preparedOptions_.paramCheck == options.paramCheck;
    if (holdsNoStatement(text))
        throw noStatementFailure(name);
    // The engine's own dialect of the text (the embedded engine speaks SQL
    // Server's forms); of a batch, the statements before the last run now.
    const QString native = session.nativeSql(text);
    // The text may begin or end the user's transaction: the session follows
    // it, and whoever read rows inside one that ended is told.
    const bool wasInTransaction = session.inTransaction();
    auto settle = [&](bool ran) {
        session.noteTextRan(native, ran);
        if (wasInTransaction && !session.inTransaction())
            session.tellTransactionEnded();
    };
    QString sql;
    try {
        sql = session.runLeadingStatements(native);
    } catch (const EOleException &e) {
        settle(false);
        throw EOleException(e.message(), name, e.nativeCode());
    }
    statement_ = Session::CursorRequest{sql, {}, options.exactDecimals, name};
    for (const QString &n : names)
        statement_.values.insert(n, session.bindable(values.value(n)));
    if (options.serverCursor) {
        StatementTrace declared;
        if (auto page = session.declareCursor(statement_, declared)) {
            trace_ = std::move(declared);
            return page;
        }
    }
    StatementTrace trace(session, name, sql);
    auto fail = [&](const QSqlQuery &q) {
        session.noteFailure(q);
        const QString failure = trace.fail(driverText(q.lastError()));
        settle(false);
        throw EOleException(failure, name, q.lastError().nativeErrorCode());
    };
    auto exec = [&](QSqlQuery &q, const QString *direct) {
        return session.runWaiting(q, [&] { return direct ? q.exec(*direct) : q.exec(); }, Session::Wait::Execute);
    };
    std::shared_ptr<QSqlQuery> query;
    if (samePrepared) {
        query = prepared_;
    } else {
        reset();
        query = std::make_shared<QSqlQuery>(session.newQuery(options.exactDecimals, options.forwardOnly));
        if ((options.prepared || !names.isEmpty()) && !query->prepare(sql))
            fail(*query);
    }
    QSqlQuery &q = *query;
    if (options.prepared || !names.isEmpty()) {
        for (const QString &n : names) {
            q.bindValue(u':' + n, session.bindable(values.value(n)));
        }
        if (!exec(q, nullptr))
            fail(q);
    } else if (!exec(q, &sql)) {
        fail(q);
    }
    if (options.prepared && !samePrepared) {
        prepared_ = query;
        preparedOn_ = &session;
        preparedText_ = text;
        preparedOptions_ = options;
    }
    if (options.fetches && q.isSelect())
        trace_ = std::move(trace);
    else
        trace.end(q.isSelect() ? -1 : q.numRowsAffected());
    settle(true);
    return query;
}

} // namespace vettrel
