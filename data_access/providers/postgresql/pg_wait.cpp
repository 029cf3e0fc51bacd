#include "data_access/providers/postgresql/pg_wait.h"
#include "data_access/statement_trace.h"
#include <poll.h>
#include <sys/socket.h>

namespace vettrel {

namespace {
constexpr int kPollMs = 10;

// Whether the socket is ready for `events` within `ms`.
bool socketReady(PGconn *pg, short events, int ms)
{
    pollfd p{PQsocket(pg), events, 0};
    return ::poll(&p, 1, ms) > 0;
}

short eventsFor(PostgresPollingStatusType status) { return status == PGRES_POLLING_READING ? POLLIN : POLLOUT; }
} // namespace

void PgLogin::add(const char *key, const QByteArray &value)
{
    if (value.isEmpty())
        return;
    keys.emplace_back(key);
    values.push_back(value);
}

namespace {
// Server notices (a DROP ... IF EXISTS that found nothing) are no failure:
// libpq would print them on the program's stderr.
void dropNotice(void *, const char *) {}
} // namespace

PGconn *PgLogin::start(const char *hostaddr) const
{
    std::vector<const char *> k, v;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    if (hostaddr && *hostaddr) {
        k.push_back("hostaddr");
        v.push_back(hostaddr);
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn *pg = PQconnectStartParams(k.data(), v.data(), 0);
    if (pg)
        PQsetNoticeProcessor(pg, dropNotice, nullptr);
    return pg;
}

PGconn *pgConnect(const PgLogin &login, QString &error)
{
    PGconn *pg = login.start();
    if (!pg) {
        error = QStringLiteral("out of memory");
        return nullptr;
    }
    QElapsedTimer clock;
    clock.start();
    PostgresPollingStatusType status = PQstatus(pg) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (status != PGRES_POLLING_OK) {
        if (status == PGRES_POLLING_FAILED) {
            error = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
            break;
        }
        // libpq may try the next address on a new socket: asked each round.
        if (socketReady(pg, eventsFor(status), kPollMs))
            status = PQconnectPoll(pg);
        if (status == PGRES_POLLING_OK)
            break;
        if (StatementTrace::pulse()) {
            error = cancelledText();
            break;
        }
        // libpq's connect_timeout bounds its own blocking connect only.
        if (clock.elapsed() >= ConnectBoundMs) {
            error = QStringLiteral("timeout expired");
            break;
        }
    }
    if (status != PGRES_POLLING_OK) {
        PQfinish(pg);
        return nullptr;
    }
    // Sending never waits either: what the socket does not take yet is
    // flushed from the wait loop.
    PQsetnonblocking(pg, 1);
    return pg;
}

// pg_cancel_backend on a connection of its own, driven a step at a time
// from the statement's wait loop; it gives up with it.
class PgCancelRequest {
public:
    // To the address the session reached: no name is looked up again.
    PgCancelRequest(const PgLogin &login, PGconn *session)
        : sql_("SELECT pg_cancel_backend(" + QByteArray::number(PQbackendPID(session)) + ')'),
          pg_(login.start(PQhostaddr(session)))
    {
        if (pg_ && PQstatus(pg_) == CONNECTION_BAD)
            finish();
    }
    ~PgCancelRequest() { finish(); }
    bool done() const { return !pg_; }

    void step()
    {
        if (!pg_)
            return;
        if (!connected_) {
            if (!socketReady(pg_, eventsFor(polled_), 0))
                return;
            polled_ = PQconnectPoll(pg_);
            if (polled_ == PGRES_POLLING_FAILED)
                return finish();
            if (polled_ != PGRES_POLLING_OK)
                return;
            connected_ = true;
            PQsetnonblocking(pg_, 1);
            if (!PQsendQuery(pg_, sql_.constData()))
                return finish();
        }
        if (PQflush(pg_) < 0 || (socketReady(pg_, POLLIN, 0) && !PQconsumeInput(pg_)))
            return finish();
        if (PQisBusy(pg_))
            return;
        while (PGresult *r = PQgetResult(pg_))
            PQclear(r);
        finish();
    }

private:
    void finish()
    {
        if (pg_)
            PQfinish(pg_);
        pg_ = nullptr;
    }

    QByteArray sql_;
    PGconn *pg_;
    PostgresPollingStatusType polled_ = PGRES_POLLING_WRITING;
    bool connected_ = false;
};

PgWait::PgWait(PGconn *pg, std::shared_ptr<const PgLogin> login) : pg_(pg), login_(std::move(login))
{
    clock_.start();
}

PgWait::~PgWait() = default;

bool PgWait::ready()
{
    while (PQflush(pg_) != 0 || PQisBusy(pg_))
        if (!more())
            return false;
    return true;
}

bool PgWait::more()
{
    if (givenUp_ || PQstatus(pg_) != CONNECTION_OK)
        return false;
    const int flushed = PQflush(pg_);
    if (flushed < 0)
        return false;
    pollfd p{PQsocket(pg_), short(POLLIN | (flushed ? POLLOUT : 0)), 0};
    ::poll(&p, 1, kPollMs);
    if ((p.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(pg_))
        return false;
    // A statement the server answers at once is no wait to show.
    return clock_.elapsed() < kPollMs || pulse();
}

void PgWait::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    sinceCancel_.start();
    if (login_)
        cancel_ = std::make_unique<PgCancelRequest>(*login_, pg_);
}

void PgWait::settleCancel()
{
    while (cancel_ && !cancel_->done() && sinceCancel_.elapsed() < CancelBoundMs) {
        cancel_->step();
        if (!cancel_->done())
            ::poll(nullptr, 0, 1);
    }
    cancel_.reset();
}

bool PgWait::pulse()
{
    if (StatementTrace::pulse())
        cancel();
    if (cancel_)
        cancel_->step();
    if (!cancelled_ || sinceCancel_.elapsed() < CancelBoundMs)
        return true;
    // The server may still finish the statement: the connection is given
    // up rather than waited on, and libpq sees it closed.
    givenUp_ = true;
    cancel_.reset();
    ::shutdown(PQsocket(pg_), SHUT_RDWR);
    PQconsumeInput(pg_);
    return false;
}

} // namespace vettrel
