#pragma once
// An ODBC driver has no call that returns while it waits on its server, and
// Qt's ODBC driver makes those calls inside QSqlQuery::exec and
// QSqlDatabase::open. The process's ODBC entry points are this provider's
// own (odbc_waiting_call.cpp, exported from the executable, so Qt's driver
// calls them too): inside an OdbcWaitingCall, a call that may wait on the
// server (executing, fetching, connecting) runs on a helper thread that
// touches nothing but its ODBC handles and copies of its arguments, while
// this thread, still inside Qt's call, lets the progress window's events
// through. Qt's objects never leave the thread that made them.
//
// Cancel calls SQLCancel on a thread of its own (a driver may wait for the
// server's answer to it). A statement that has not returned 2 s after
// Cancel, or a connect at Cancel, is given up: the call returns a failure to
// its caller, the connection reads dead, and its handles go to the driver no
// more; freeing them waits until the blocked call returns, and then runs on
// this thread.
#include <memory>

namespace vettrel {

constexpr int GiveUpAfterCancelMs = 2000;

class OdbcWaitingCall {
public:
    enum Kind { Statement, Connect };
    // `keepAlive` holds what the driver may still write into once the call
    // is given up (bound columns): it lives until the call returns.
    explicit OdbcWaitingCall(Kind kind, std::shared_ptr<void> keepAlive = {});
    ~OdbcWaitingCall();
    OdbcWaitingCall(const OdbcWaitingCall &) = delete;
    OdbcWaitingCall &operator=(const OdbcWaitingCall &) = delete;

    // Whether a call in this scope was given up after Cancel.
    bool gaveUp() const { return gaveUp_; }

    Kind kind() const { return kind_; }
    const std::shared_ptr<void> &keepAlive() const { return keepAlive_; }
    void noteGaveUp() { gaveUp_ = true; }

private:
    Kind kind_;
    std::shared_ptr<void> keepAlive_;
    OdbcWaitingCall *outer_;
    bool gaveUp_ = false;
};

// Driver calls the window's thread went on without (given up, or an
// SQLCancel still waiting for the server) that have not returned yet; the
// handles they are inside of are not freed before.
int odbcCallsStillBlocked();
// Frees what waited for given-up calls that have returned since; the
// window's thread runs it on a timer as well.
void freeReturnedOdbcCalls();

} // namespace vettrel
