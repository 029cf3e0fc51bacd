#include "data_access/command_runner.h"
#include "data_access/decimal.h"
#include "data_access/errors.h"
#include "data_access/refusals.h"
#include "data_access/param_scanner.h"
#include <QSqlError>

namespace vettrel {

namespace {

// A position in `sql`, the statement that ran (the last of the native text
// when the leading ones ran first), as a position in the user's `text`. A
// translated text maps where it agrees with the user's before or after the
// part the translation rewrote; inside that part it does not map.
std::optional<qsizetype> positionInUserText(const QString &text, const QString &native, const QString &sql,
                                            std::optional<qsizetype> inSql)
{
    if (!inSql || !native.endsWith(sql) || *inSql < 0 || *inSql > sql.size())
        return std::nullopt;
    const qsizetype inNative = native.size() - sql.size() + *inSql;
    if (native == text)
        return inNative;
    qsizetype prefix = 0;
    while (prefix < text.size() && prefix < native.size() && text[prefix] == native[prefix])
        ++prefix;
    if (inNative < prefix)
        return inNative;
    qsizetype suffix = 0;
    while (suffix < text.size() - prefix && suffix < native.size() - prefix
           && text[text.size() - 1 - suffix] == native[native.size() - 1 - suffix])
        ++suffix;
    if (native.size() - inNative <= suffix)
        return text.size() - (native.size() - inNative);
    return std::nullopt;
}

} // namespace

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
    BoundValues bound;
    for (const QString &n : names)
        bound.append({n, session.bindable(values.value(n))});
    StatementTrace trace(session, name, sql, TraceKind::Text, bound);
    auto fail = [&](const QSqlQuery &q, bool prepared) {
        // Asked first: the engine's record of the failure is the latest one.
        const std::optional<qsizetype> position = session.failurePosition(q, sql, prepared);
        session.noteFailure(q);
        EOleException failure(trace.fail(driverText(q.lastError())), name, q.lastError().nativeErrorCode());
        failure.setPosition(positionInUserText(text, native, sql, position));
        settle(false);
        StatementTrace::noteTransaction(session, name); // a failed COMMIT may end it too
        throw failure;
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
            fail(*query, true);
    }
    QSqlQuery &q = *query;
    if (options.prepared || !names.isEmpty()) {
        for (const QString &n : names) {
            q.bindValue(u':' + n, session.bindable(values.value(n)));
        }
        if (!exec(q, nullptr))
            fail(q, true);
    } else if (!exec(q, &sql)) {
        fail(q, false);
    }
    if (options.prepared && !samePrepared) {
        prepared_ = query;
        preparedOn_ = &session;
        preparedText_ = text;
        preparedOptions_ = options;
    }
    StatementTrace::noteTransaction(session, name);
    if (options.fetches && q.isSelect())
        trace_ = std::move(trace);
    else
        trace.end(q.isSelect() ? -1 : q.numRowsAffected());
    settle(true);
    return query;
}

} // namespace vettrel
