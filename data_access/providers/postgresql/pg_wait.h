#pragma once
// Waiting on libpq without a thread: connects with PQconnectStart and
// PQconnectPoll, statements sent asynchronously, the socket polled while
// StatementTrace::pulse() shows the progress window. Cancel asks the server
// on a short-lived connection of its own (pg_cancel_backend: libpq 15's
// PQcancel blocks until the server answers, which a suspended one never
// does); a server that has not ended the statement CancelBoundMs after it is
// given up: the socket is shut and the session reads broken.
#include <libpq-fe.h>
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <vector>

namespace vettrel {

// How long after Cancel a statement may run on before its connection is
// given up, and how long a connect may take, login included.
constexpr int CancelBoundMs = 2000;
constexpr int ConnectBoundMs = 5000;

// The parameters a session logs in with, kept for the cancel's connection.
struct PgLogin {
    std::vector<QByteArray> keys, values;
    void add(const char *key, const QByteArray &value);
    // A connect started, not waited for; nullptr when libpq has no memory.
    // `hostaddr`: the address to reach, the host's name then not looked up.
    PGconn *start(const char *hostaddr = nullptr) const;
};

// Connects on this thread, pulsing; nullptr with `error` set when the
// server refused, the bound passed or the user cancelled.
PGconn *pgConnect(const PgLogin &login, QString &error);

class PgCancelRequest;

// One statement's wait: from its send to its last result.
class PgWait {
public:
    PgWait(PGconn *pg, std::shared_ptr<const PgLogin> login);
    ~PgWait();
    PgWait(const PgWait &) = delete;
    PgWait &operator=(const PgWait &) = delete;

    // Until libpq holds what was sent and has a result to read without
    // blocking (PQisBusy false). False when the connection failed or was
    // given up after Cancel (givenUp()).
    bool ready();
    // One round: waits a little for input and reads it. False as ready().
    bool more();
    bool givenUp() const { return givenUp_; }
    // Asks the server to stop the statement, as Cancel does, for rows
    // nobody will read; the connection is given up as after Cancel.
    void cancel();
    // Until the cancel asked for has reached the server (bounded as the
    // wait): one arriving later could stop the next statement instead.
    void settleCancel();

private:
    bool pulse();

    PGconn *pg_;
    std::shared_ptr<const PgLogin> login_;
    std::unique_ptr<PgCancelRequest> cancel_;
    QElapsedTimer clock_, sinceCancel_;
    bool cancelled_ = false;
    bool givenUp_ = false;
};

} // namespace vettrel
