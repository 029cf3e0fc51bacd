#pragma once
// Cancel as the progress window presses it: the working statement is asked
// to stop once it has worked for a while.
#include "data_access/errors.h"
#include "data_access/statement_trace.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

struct StopAfter : vettrel::StatementObserver {
    QElapsedTimer clock;
    qint64 afterMs;
    explicit StopAfter(qint64 ms) : afterMs(ms) { clock.start(); }
    void statementChanged(const vettrel::StatementEvent &) override {}
    bool statementWorking(const vettrel::StatementEvent &) override { return clock.elapsed() > afterMs; }
};

// What `call` fails with when stopped after `ms` (empty when it does not
// fail); `tookMs`, when given, gets how long it ran.
inline QString failureStoppedAfter(qint64 ms, const std::function<void()> &call, qint64 *tookMs = nullptr)
{
    StopAfter stop(ms);
    vettrel::addStatementObserver(&stop);
    QString failure;
    try {
        call();
    } catch (const vettrel::EOleException &e) {
        failure = e.message();
    }
    vettrel::removeStatementObserver(&stop);
    if (tookMs)
        *tookMs = stop.clock.elapsed();
    return failure;
}
