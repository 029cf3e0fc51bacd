#include "data_access/providers/odbc/odbc_waiting_call.h"
#include "data_access/statement_trace.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vettrel {

namespace {

constexpr std::chrono::milliseconds kPulseEvery{10};
constexpr int kFreeCheckMs = 100;
// What ends something on the server (a cursor's close, a statement's drop,
// the log-off) gives the window back after this: a server that does not
// answer then loses the connection.
constexpr qint64 kClosingBoundMs = 1000;

// The driver manager's own entry point behind this file's (unixODBC's
// library, the one Qt's driver loads too).
template <typename F>
F driverManager(const char *name)
{
    static void *const library = dlopen("libodbc.so.2", RTLD_NOW | RTLD_GLOBAL);
    void *f = library ? dlsym(library, name) : nullptr;
    if (!f)
        qFatal("The ODBC driver manager has no %s", name);
    return reinterpret_cast<F>(f);
}
#define VETTREL_DM(name) static const auto dm = ::vettrel::driverManager<decltype(&::name)>(#name)

// A parameter value bound for a call that may be given up: the caller's
// buffer may be gone while the driver still reads it.
struct ParameterCopy {
    std::vector<char> value;
    SQLLEN indicator = 0;
};
using ParameterCopies = std::unordered_map<SQLUSMALLINT, std::shared_ptr<ParameterCopy>>;

// A driver call running on a helper, and the canceller's SQLCancel beside it.
struct BlockedCall {
    std::mutex mutex;
    std::condition_variable returnedNow;
    std::function<SQLRETURN()> run; // over copies of the caller's arguments
    std::shared_ptr<void> keepAlive;
    std::shared_ptr<const ParameterCopies> parameters;
    SQLRETURN rc = SQL_ERROR;
    std::atomic<bool> returned{false}; // set under the lock; read without it while spinning
    int inDriver = 0;       // threads still inside the driver for this call
    bool handedOver = false; // the caller went on: the registry holds it
};

// Forget: a free the helper itself is still inside of; the handle is only
// dropped from the registry once it has returned.
enum class Deferred { FreeStatement, Disconnect, FreeConnection, FreeEnvironment, Forget };

// A connection whose handles a helper may still be inside of.
struct Held {
    std::vector<std::shared_ptr<BlockedCall>> calls;
    std::vector<std::pair<Deferred, SQLHANDLE>> deferred; // in the order they were asked for
    bool settled = false; // every call has returned; what was deferred is done
    bool dead = false;    // given up: its handles go to the driver no more
    bool connecting = false;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<SQLHANDLE, SQLHANDLE> parents; // statement -> connection -> environment
    std::unordered_map<SQLHANDLE, Held> held;          // by connection
    // By statement, replaced as a whole when a parameter is bound again.
    std::unordered_map<SQLHANDLE, std::shared_ptr<const ParameterCopies>> parameters;
};

// Never destroyed: a helper blocked at exit still reaches it when it returns.
Registry &registry()
{
    static auto *r = new Registry;
    return *r;
}

std::atomic<bool> anyHeld{false};
std::atomic<bool> anyReturned{false};
std::atomic<int> stillBlocked{0};
thread_local bool onHelper = false;
thread_local OdbcWaitingCall *armed = nullptr;

// The connection a handle belongs to (itself for a connection).
SQLHANDLE connectionOf(SQLSMALLINT type, SQLHANDLE h, const Registry &r)
{
    if (type == SQL_HANDLE_DBC)
        return h;
    const auto it = r.parents.find(h);
    return it == r.parents.end() ? h : it->second;
}

// The held connection `h` is part of; nullptr when none. Under the lock.
Held *heldOf(SQLSMALLINT type, SQLHANDLE h, Registry &r)
{
    if (type == SQL_HANDLE_ENV) {
        for (auto &[dbc, held] : r.held)
            if (const auto p = r.parents.find(dbc); p != r.parents.end() && p->second == h)
                return &held;
        return nullptr;
    }
    const auto it = r.held.find(connectionOf(type, h, r));
    return it == r.held.end() ? nullptr : &it->second;
}

// Whether a call on `h` must not reach the driver: its connection was given up.
struct Refusal {
    bool refused = false;
    bool connect = false; // given up while connecting
    explicit operator bool() const { return refused; }
};
Refusal refused(SQLSMALLINT type, SQLHANDLE h)
{
    if (onHelper || !anyHeld.load(std::memory_order_acquire))
        return {};
    freeReturnedOdbcCalls();
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    const Held *held = heldOf(type, h, r);
    return held && held->dead ? Refusal{true, held->connecting} : Refusal{};
}

// A helper leaves the driver; the call's own one brings its result.
void helperEnded(BlockedCall &call, const SQLRETURN *rc)
{
    {
        const std::lock_guard lock(call.mutex);
        if (rc) {
            call.rc = *rc;
            call.returned = true;
        }
        if (--call.inDriver == 0 && call.handedOver) {
            --stillBlocked;
            anyReturned = true;
        }
    }
    call.returnedNow.notify_all();
}

// A rowset fetch from the driver's cache takes well under a millisecond:
// waiting for it (or for the next one) on a condition costs two wake-ups
// by the scheduler, which this short spin saves.
constexpr std::chrono::microseconds kSpinFor{1000};
template <typename Ready>
bool spinUntil(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kSpinFor;
    do {
        if (ready())
            return true;
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
    return ready();
}

// Helper threads kept for the next call: a thread started per call costs
// more than the rowset fetch it runs. A thread stuck in a given-up call is
// simply not idle, so the next call (Cancel's SQLCancel beside it, too)
// gets a thread of its own.
class HelperThreads {
public:
    void run(std::function<void()> task)
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        queued_.fetch_add(1, std::memory_order_release);
        if (std::size_t(idle_) < tasks_.size()) {
            ++idle_; // counted from now, so the next call does not start one more
            std::thread([this] { serve(); }).detach();
        } else {
            wake_.notify_one();
        }
    }

private:
    static constexpr std::chrono::seconds kIdleFor{10};

    void serve()
    {
        onHelper = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (tasks_.empty()) { // idle, and counted so, while it spins
                lock.unlock();
                spinUntil([this] { return queued_.load(std::memory_order_acquire) > 0; });
                lock.lock();
            }
            if (!wake_.wait_for(lock, kIdleFor, [this] { return !tasks_.empty(); }))
                break;
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            queued_.fetch_sub(1, std::memory_order_relaxed);
            --idle_;
            lock.unlock();
            task();
            task = nullptr; // what it holds goes before the next call is taken
            lock.lock();
            ++idle_;
        }
        --idle_;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::atomic<int> queued_{0}; // tasks_.size(), read without the lock while spinning
    int idle_ = 0;
};

// Never destroyed, like the registry: a helper may outlive main().
HelperThreads &helperThreads()
{
    static auto *threads = new HelperThreads;
    return *threads;
}

void startHelper(const std::shared_ptr<BlockedCall> &call, std::function<SQLRETURN()> body, bool result)
{
    {
        const std::lock_guard lock(call->mutex);
        ++call->inDriver;
    }
    helperThreads().run([call, body = std::move(body), result] {
        const SQLRETURN rc = body();
        helperEnded(*call, result ? &rc : nullptr);
    });
}

void scheduleFreeCheck()
{
    if (!QCoreApplication::instance())
        return; // the process is ending: the handles go with it
    QTimer::singleShot(kFreeCheckMs, [] {
        freeReturnedOdbcCalls();
        if (anyHeld.load())
            scheduleFreeCheck();
    });
}

// The caller goes on while a helper is still inside the driver (under the
// call's lock): the connection's handles are freed only once it has returned.
bool handOver(BlockedCall &call)
{
    if (call.inDriver == 0)
        return false;
    call.handedOver = true;
    ++stillBlocked;
    return true;
}

void holdConnection(SQLHANDLE connection, const std::shared_ptr<BlockedCall> &call, bool dead, bool connecting)
{
    Registry &r = registry();
    {
        const std::lock_guard lock(r.mutex);
        Held &held = r.held[connection];
        held.calls.push_back(call);
        held.settled = false;
        held.dead = held.dead || dead;
        held.connecting = held.connecting || connecting;
    }
    if (!anyHeld.exchange(true))
        scheduleFreeCheck();
}

// Runs a driver call that may wait on the server on a helper while this
// thread lets the window's events through. Inside an OdbcWaitingCall,
// Cancel stops it or gives it up; `boundMs` (when not negative) gives it up
// after that long in any case.
SQLRETURN waitOnHelper(SQLSMALLINT type, SQLHANDLE handle, std::function<SQLRETURN()> run, qint64 boundMs = -1)
{
    OdbcWaitingCall *scope = std::exchange(armed, nullptr); // events run meanwhile call the driver directly
    struct Rearm {
        OdbcWaitingCall *scope;
        ~Rearm() { armed = scope; }
    } rearm{scope};
    const bool connect = scope && scope->kind() == OdbcWaitingCall::Connect;
    auto call = std::make_shared<BlockedCall>();
    SQLHANDLE connection = handle;
    {
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        connection = connectionOf(type, handle, r);
        if (const auto it = r.parameters.find(handle); it != r.parameters.end())
            call->parameters = it->second;
    }
    if (scope)
        call->keepAlive = scope->keepAlive();
    startHelper(call, std::move(run), true);

    bool cancelled = false;
    QElapsedTimer sinceStart, sinceCancel;
    sinceStart.start();
    spinUntil([&] { return call->returned.load(); });
    std::unique_lock lock(call->mutex);
    while (!call->returnedNow.wait_for(lock, kPulseEvery, [&] { return call->returned.load(); })) {
        lock.unlock();
        const bool stop = scope && StatementTrace::pulse();
        if (stop && !cancelled) {
            cancelled = true;
            sinceCancel.start();
            // No ODBC call stops a connect (it is given up at once) or a
            // COMMIT (given up after the bound, as a statement is).
            if (type == SQL_HANDLE_STMT)
                startHelper(call, [handle] {
                    VETTREL_DM(SQLCancel);
                    return dm(handle);
                }, false);
        }
        const bool giveUp = (cancelled && (connect || sinceCancel.elapsed() >= GiveUpAfterCancelMs))
            || (boundMs >= 0 && sinceStart.elapsed() >= boundMs);
        lock.lock();
        if (giveUp && !call->returned) {
            handOver(*call);
            lock.unlock();
            if (scope)
                scope->noteGaveUp();
            holdConnection(connection, call, true, connect);
            return SQL_ERROR;
        }
    }
    const SQLRETURN rc = call->rc;
    // SQLCancel may still wait for the server's answer.
    const bool cancelling = handOver(*call);
    lock.unlock();
    if (cancelling)
        holdConnection(connection, call, false, false);
    return rc;
}

bool hop(SQLHANDLE h)
{
    return armed && !onHelper && h;
}

// A statement call that may wait on the server, its arguments as they are.
template <typename DriverCall, typename... Args>
SQLRETURN waitingStatementCall(DriverCall dm, SQLHSTMT stmt, Args... args)
{
    if (refused(SQL_HANDLE_STMT, stmt))
        return SQL_ERROR;
    if (!hop(stmt))
        return dm(stmt, args...);
    return waitOnHelper(SQL_HANDLE_STMT, stmt, [=] { return dm(stmt, args...); });
}

// The characters of a wide text given with its length or SQL_NTS.
std::size_t wideLength(const SQLWCHAR *text, SQLINTEGER length)
{
    std::size_t n = length >= 0 ? std::size_t(length) : 0;
    if (length == SQL_NTS)
        while (text[n])
            ++n;
    return n;
}

// Whether a call that ends something on the server waits on a helper.
bool closes(SQLHANDLE h)
{
    return !onHelper && h;
}

void runDeferred(Deferred what, SQLHANDLE h)
{
    static const auto freeHandle = driverManager<decltype(&::SQLFreeHandle)>("SQLFreeHandle");
    static const auto disconnect = driverManager<decltype(&::SQLDisconnect)>("SQLDisconnect");
    switch (what) {
    case Deferred::FreeStatement: freeHandle(SQL_HANDLE_STMT, h); break;
    case Deferred::Disconnect: disconnect(h); break;
    case Deferred::FreeConnection: freeHandle(SQL_HANDLE_DBC, h); break;
    case Deferred::FreeEnvironment: freeHandle(SQL_HANDLE_ENV, h); break;
    case Deferred::Forget: break;
    }
}

void forget(SQLHANDLE h)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    r.parents.erase(h);
    r.parameters.erase(h);
    if (r.held.erase(h) && r.held.empty())
        anyHeld = false;
}

// Defers freeing a handle of a connection a helper is still inside of;
// false when it may be freed now.
bool deferFree(SQLSMALLINT type, SQLHANDLE h, Deferred what)
{
    if (onHelper || !anyHeld.load(std::memory_order_acquire))
        return false;
    freeReturnedOdbcCalls();
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    Held *held = heldOf(type, h, r);
    if (!held || held->settled)
        return false;
    held->deferred.emplace_back(what, h);
    return true;
}

// Ends something on the server within kClosingBoundMs (given up after it);
// a call given up so is done as far as its caller is concerned. `drops`:
// the call frees the handle itself, once it returns.
SQLRETURN closeBounded(SQLSMALLINT type, SQLHANDLE h, bool drops, std::function<SQLRETURN()> run)
{
    const SQLRETURN rc = waitOnHelper(type, h, std::move(run), kClosingBoundMs);
    if (rc != SQL_ERROR || !refused(type, h))
        return rc;
    if (drops)
        deferFree(type, h, Deferred::Forget);
    return SQL_SUCCESS;
}

// A diagnostic record of a given-up connection: it is lost.
template <typename Char>
SQLRETURN lostDiagnostic(Refusal why, SQLSMALLINT type, SQLSMALLINT record, Char *state, SQLINTEGER *native,
                         Char *message, SQLSMALLINT capacity, SQLSMALLINT *length)
{
    if (record != 1 || type == SQL_HANDLE_ENV)
        return SQL_NO_DATA;
    const QString text = why.connect ? cancelledText() : lostAfterCancelText();
    if (state)
        for (int i = 0; i < 6; ++i)
            state[i] = Char("08S01"[i]);
    if (native)
        *native = 0;
    std::basic_string<Char> out;
    if constexpr (sizeof(Char) == 1) {
        const QByteArray utf8 = text.toUtf8();
        out.assign(reinterpret_cast<const Char *>(utf8.constData()), std::size_t(utf8.size()));
    } else {
        out.assign(reinterpret_cast<const Char *>(text.utf16()), std::size_t(text.size()));
    }
    if (length)
        *length = SQLSMALLINT(out.size());
    if (message && capacity > 0) {
        const std::size_t n = std::min<std::size_t>(out.size(), std::size_t(capacity - 1));
        std::copy_n(out.data(), n, message);
        message[n] = Char(0);
    }
    return SQL_SUCCESS;
}

// The bytes of a bound input value the driver reads at execute; nullptr
// where they cannot be told (the value is then bound as the caller's).
std::shared_ptr<ParameterCopy> copyParameter(SQLSMALLINT cType, SQLPOINTER value, SQLLEN capacity,
                                             const SQLLEN *indicator)
{
    auto copy = std::make_shared<ParameterCopy>();
    copy->indicator = indicator ? *indicator : 0;
    if (indicator && (*indicator == SQL_DATA_AT_EXEC || *indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET))
        return nullptr;
    if (!value || (indicator && *indicator == SQL_NULL_DATA))
        return copy;
    std::size_t bytes = 0;
    switch (cType) {
    case SQL_C_CHAR:
    case SQL_C_WCHAR:
    case SQL_C_BINARY: {
        const std::size_t unit = cType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
        if (indicator && *indicator >= 0) {
            bytes = std::size_t(*indicator);
        } else if (cType != SQL_C_BINARY && (!indicator || *indicator == SQL_NTS)) {
            if (unit == 1)
                bytes = std::strlen(static_cast<const char *>(value));
            else
                for (auto *w = static_cast<const SQLWCHAR *>(value); w[bytes / unit]; bytes += unit) {
                }
        } else {
            return nullptr;
        }
        // The terminator too: a driver may read up to it.
        copy->value.assign(static_cast<const char *>(value), static_cast<const char *>(value) + bytes);
        copy->value.resize(bytes + unit, 0);
        return copy;
    }
    case SQL_C_BIT: case SQL_C_TINYINT: case SQL_C_STINYINT: case SQL_C_UTINYINT: bytes = 1; break;
    case SQL_C_SHORT: case SQL_C_SSHORT: case SQL_C_USHORT: bytes = sizeof(SQLSMALLINT); break;
    case SQL_C_LONG: case SQL_C_SLONG: case SQL_C_ULONG: bytes = sizeof(SQLINTEGER); break;
    case SQL_C_SBIGINT: case SQL_C_UBIGINT: bytes = sizeof(SQLBIGINT); break;
    case SQL_C_FLOAT: bytes = sizeof(SQLREAL); break;
    case SQL_C_DOUBLE: bytes = sizeof(SQLDOUBLE); break;
    case SQL_C_TYPE_DATE: case SQL_C_DATE: bytes = sizeof(SQL_DATE_STRUCT); break;
    case SQL_C_TYPE_TIME: case SQL_C_TIME: bytes = sizeof(SQL_TIME_STRUCT); break;
    case SQL_C_TYPE_TIMESTAMP: case SQL_C_TIMESTAMP: bytes = sizeof(SQL_TIMESTAMP_STRUCT); break;
    case SQL_C_NUMERIC: bytes = sizeof(SQL_NUMERIC_STRUCT); break;
    case SQL_C_GUID: bytes = sizeof(SQLGUID); break;
    default:
        if (capacity <= 0)
            return nullptr;
        bytes = std::size_t(capacity);
    }
    copy->value.assign(static_cast<const char *>(value), static_cast<const char *>(value) + bytes);
    return copy;
}

void keepParameter(SQLHANDLE stmt, SQLUSMALLINT number, std::shared_ptr<ParameterCopy> copy)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    const auto it = r.parameters.find(stmt);
    if (!copy && (it == r.parameters.end() || !it->second->count(number)))
        return;
    auto &kept = r.parameters[stmt];
    auto next = std::make_shared<ParameterCopies>(kept ? *kept : ParameterCopies());
    if (copy)
        (*next)[number] = std::move(copy);
    else
        next->erase(number);
    kept = std::move(next);
}

} // namespace

OdbcWaitingCall::OdbcWaitingCall(Kind kind, std::shared_ptr<void> keepAlive)
    : kind_(kind), keepAlive_(std::move(keepAlive)), outer_(std::exchange(armed, this))
{
}

OdbcWaitingCall::~OdbcWaitingCall() { armed = outer_; }

int odbcCallsStillBlocked() { return stillBlocked.load(); }

void freeReturnedOdbcCalls()
{
    if (onHelper || !anyReturned.exchange(false))
        return;
    std::vector<std::pair<Deferred, SQLHANDLE>> now;
    Registry &r = registry();
    {
        const std::lock_guard lock(r.mutex);
        for (auto it = r.held.begin(); it != r.held.end();) {
            Held &held = it->second;
            const bool returned = std::all_of(held.calls.begin(), held.calls.end(), [](const auto &call) {
                const std::lock_guard callLock(call->mutex);
                return call->inDriver == 0;
            });
            if (held.settled || !returned) {
                ++it;
                continue;
            }
            held.calls.clear();
            held.settled = true;
            bool freed = false;
            for (const auto &d : held.deferred) {
                now.push_back(d);
                freed = freed || d.first == Deferred::FreeConnection;
            }
            held.deferred.clear();
            // A connection that stayed usable, or is freed now, is held no more.
            it = freed || !held.dead ? r.held.erase(it) : std::next(it);
        }
        for (const auto &d : now)
            if (d.first != Deferred::Disconnect) {
                r.parents.erase(d.second);
                r.parameters.erase(d.second);
            }
        if (r.held.empty())
            anyHeld = false;
    }
    for (const auto &[what, h] : now)
        runDeferred(what, h);
}

} // namespace vettrel

// The entry points. A call on a handle of a given-up connection fails
// without reaching the driver; one that may wait runs on a helper inside an
// OdbcWaitingCall; everything else goes straight on.
extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE *output)
{
    VETTREL_DM(SQLAllocHandle);
    if (vettrel::refused(type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, input)) {
        if (output)
            *output = SQL_NULL_HANDLE;
        return SQL_ERROR;
    }
    const SQLRETURN rc = dm(type, input, output);
    if (SQL_SUCCEEDED(rc) && output && input && type != SQL_HANDLE_ENV) {
        vettrel::Registry &r = vettrel::registry();
        const std::lock_guard lock(r.mutex);
        r.parents[*output] = input;
    }
    return rc;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h)
{
    VETTREL_DM(SQLFreeHandle);
    using vettrel::Deferred;
    const Deferred what = type == SQL_HANDLE_ENV   ? Deferred::FreeEnvironment
                          : type == SQL_HANDLE_DBC ? Deferred::FreeConnection
                                                   : Deferred::FreeStatement;
    if (type != SQL_HANDLE_DESC && vettrel::deferFree(type, h, what))
        return SQL_SUCCESS;
    // Dropping a statement closes its cursor on the server (psqlODBC's).
    const SQLRETURN rc = type == SQL_HANDLE_STMT && vettrel::closes(h)
        ? vettrel::closeBounded(type, h, true, [h] { return dm(SQL_HANDLE_STMT, h); })
        : dm(type, h);
    if (SQL_SUCCEEDED(rc))
        vettrel::forget(h);
    return rc;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc)
{
    VETTREL_DM(SQLDisconnect);
    if (vettrel::deferFree(SQL_HANDLE_DBC, dbc, vettrel::Deferred::Disconnect))
        return SQL_SUCCESS;
    if (!vettrel::closes(dbc))
        return dm(dbc);
    return vettrel::closeBounded(SQL_HANDLE_DBC, dbc, false, [dbc] { return dm(dbc); });
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option)
{
    VETTREL_DM(SQLFreeStmt);
    if (option == SQL_DROP && vettrel::deferFree(SQL_HANDLE_STMT, stmt, vettrel::Deferred::FreeStatement))
        return SQL_SUCCESS;
    if (option != SQL_DROP && vettrel::refused(SQL_HANDLE_STMT, stmt))
        return SQL_SUCCESS;
    if ((option != SQL_CLOSE && option != SQL_DROP) || !vettrel::closes(stmt))
        return dm(stmt, option);
    const SQLRETURN rc = vettrel::closeBounded(SQL_HANDLE_STMT, stmt, option == SQL_DROP,
                                               [stmt, option] { return dm(stmt, option); });
    if (option == SQL_DROP && SQL_SUCCEEDED(rc))
        vettrel::forget(stmt);
    return rc;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLWCHAR *state, SQLINTEGER *native,
                                 SQLWCHAR *message, SQLSMALLINT capacity, SQLSMALLINT *length)
{
    VETTREL_DM(SQLGetDiagRecW);
    if (const auto why = vettrel::refused(type, h))
        return vettrel::lostDiagnostic(why, type, record, state, native, message, capacity, length);
    return dm(type, h, record, state, native, message, capacity, length);
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT record, SQLCHAR *state, SQLINTEGER *native,
                                SQLCHAR *message, SQLSMALLINT capacity, SQLSMALLINT *length)
{
    VETTREL_DM(SQLGetDiagRec);
    if (const auto why = vettrel::refused(type, h))
        return vettrel::lostDiagnostic(why, type, record, state, native, message, capacity, length);
    return dm(type, h, record, state, native, message, capacity, length);
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER capacity,
                                    SQLINTEGER *length)
{
    VETTREL_DM(SQLGetConnectAttr);
    if (vettrel::refused(SQL_HANDLE_DBC, dbc)) {
        if (attribute != SQL_ATTR_CONNECTION_DEAD || !value)
            return SQL_ERROR;
        *static_cast<SQLUINTEGER *>(value) = SQL_CD_TRUE;
        return SQL_SUCCESS;
    }
    return dm(dbc, attribute, value, capacity, length);
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT stmt)
{
    VETTREL_DM(SQLCancel);
    return vettrel::refused(SQL_HANDLE_STMT, stmt) ? SQL_SUCCESS : dm(stmt);
}

// Calls that may wait on the server.

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT stmt, SQLWCHAR *text, SQLINTEGER length)
{
    VETTREL_DM(SQLExecDirectW);
    if (vettrel::refused(SQL_HANDLE_STMT, stmt))
        return SQL_ERROR;
    if (!vettrel::hop(stmt) || !text)
        return dm(stmt, text, length);
    const std::size_t n = vettrel::wideLength(text, length);
    auto copy = std::make_shared<std::vector<SQLWCHAR>>(text, text + n);
    copy->push_back(0);
    return vettrel::waitOnHelper(SQL_HANDLE_STMT, stmt,
                                 [stmt, copy, n] { return dm(stmt, copy->data(), SQLINTEGER(n)); });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt)
{
    VETTREL_DM(SQLExecute);
    return vettrel::waitingStatementCall(dm, stmt);
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT stmt)
{
    VETTREL_DM(SQLFetch);
    return vettrel::waitingStatementCall(dm, stmt);
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT stmt, SQLSMALLINT orientation, SQLLEN offset)
{
    VETTREL_DM(SQLFetchScroll);
    return vettrel::waitingStatementCall(dm, stmt, orientation, offset);
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT stmt)
{
    VETTREL_DM(SQLMoreResults);
    return vettrel::waitingStatementCall(dm, stmt);
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT stmt)
{
    VETTREL_DM(SQLCloseCursor);
    if (vettrel::refused(SQL_HANDLE_STMT, stmt))
        return SQL_SUCCESS;
    if (!vettrel::closes(stmt))
        return dm(stmt);
    return vettrel::closeBounded(SQL_HANDLE_STMT, stmt, false, [stmt] { return dm(stmt); });
}

// A COMMIT or ROLLBACK: the server may be slow to answer one (a deferred
// trigger, a replica to wait for).
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT completion)
{
    VETTREL_DM(SQLEndTran);
    if (vettrel::refused(type, h))
        return SQL_ERROR;
    if (type != SQL_HANDLE_DBC || !vettrel::hop(h))
        return dm(type, h, completion);
    return vettrel::waitOnHelper(type, h, [=] { return dm(type, h, completion); });
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND window, SQLWCHAR *in, SQLSMALLINT inLength, SQLWCHAR *out,
                                    SQLSMALLINT outCapacity, SQLSMALLINT *outLength, SQLUSMALLINT completion)
{
    VETTREL_DM(SQLDriverConnectW);
    if (vettrel::refused(SQL_HANDLE_DBC, dbc))
        return SQL_ERROR;
    if (!vettrel::hop(dbc) || !in)
        return dm(dbc, window, in, inLength, out, outCapacity, outLength, completion);
    const std::size_t n = vettrel::wideLength(in, inLength);
    struct Buffers {
        std::vector<SQLWCHAR> in, out;
        SQLSMALLINT outLength = 0;
    };
    auto b = std::make_shared<Buffers>();
    b->in.assign(in, in + n);
    b->in.push_back(0);
    b->out.assign(std::size_t(std::max<SQLSMALLINT>(outCapacity, 1)), 0);
    const SQLRETURN rc = vettrel::waitOnHelper(SQL_HANDLE_DBC, dbc, [=] {
        return dm(dbc, nullptr, b->in.data(), SQLSMALLINT(n), out ? b->out.data() : nullptr, outCapacity, &b->outLength,
                  completion);
    });
    if (SQL_SUCCEEDED(rc)) {
        if (out && outCapacity > 0)
            std::copy(b->out.begin(), b->out.begin() + outCapacity, out);
        if (outLength)
            *outLength = b->outLength;
    }
    return rc;
}

// An input value bound for a call that may wait is bound as a copy of
// its own, kept until the statement binds that parameter again or goes.
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT io, SQLSMALLINT cType,
                                   SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER value,
                                   SQLLEN capacity, SQLLEN *indicator)
{
    VETTREL_DM(SQLBindParameter);
    if (vettrel::refused(SQL_HANDLE_STMT, stmt))
        return SQL_ERROR;
    std::shared_ptr<vettrel::ParameterCopy> copy;
    if (vettrel::hop(stmt) && io == SQL_PARAM_INPUT)
        copy = vettrel::copyParameter(cType, value, capacity, indicator);
    const SQLRETURN rc = copy ? dm(stmt, number, io, cType, sqlType, size, digits,
                                   copy->value.empty() ? value : copy->value.data(), capacity,
                                   indicator ? &copy->indicator : nullptr)
                              : dm(stmt, number, io, cType, sqlType, size, digits, value, capacity, indicator);
    if (SQL_SUCCEEDED(rc))
        vettrel::keepParameter(stmt, number, std::move(copy));
    return rc;
}

// Calls that answer from what the driver holds: refused on a given-up connection.
#define VETTREL_REFUSED_ON(type, h, name, params, args) \
    SQLRETURN SQL_API name params                        \
    {                                                    \
        VETTREL_DM(name);                                \
        if (vettrel::refused(type, h))                   \
            return SQL_ERROR;                            \
        return dm args;                                  \
    }

VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLColAttributeW,
                   (SQLHSTMT s, SQLUSMALLINT a, SQLUSMALLINT b, SQLPOINTER c, SQLSMALLINT d, SQLSMALLINT *e, SQLLEN *f),
                   (s, a, b, c, d, e, f))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLColumnsW,
                   (SQLHSTMT s, SQLWCHAR *a, SQLSMALLINT b, SQLWCHAR *c, SQLSMALLINT d, SQLWCHAR *e, SQLSMALLINT f,
                    SQLWCHAR *g, SQLSMALLINT h),
                   (s, a, b, c, d, e, f, g, h))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLDescribeColW,
                   (SQLHSTMT s, SQLUSMALLINT a, SQLWCHAR *b, SQLSMALLINT c, SQLSMALLINT *d, SQLSMALLINT *e, SQLULEN *f,
                    SQLSMALLINT *g, SQLSMALLINT *h),
                   (s, a, b, c, d, e, f, g, h))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLGetData,
                   (SQLHSTMT s, SQLUSMALLINT a, SQLSMALLINT b, SQLPOINTER c, SQLLEN d, SQLLEN *e), (s, a, b, c, d, e))
VETTREL_REFUSED_ON(SQL_HANDLE_DBC, h, SQLGetFunctions, (SQLHDBC h, SQLUSMALLINT a, SQLUSMALLINT *b), (h, a, b))
VETTREL_REFUSED_ON(SQL_HANDLE_DBC, h, SQLGetInfoW,
                   (SQLHDBC h, SQLUSMALLINT a, SQLPOINTER b, SQLSMALLINT c, SQLSMALLINT *d), (h, a, b, c, d))
VETTREL_REFUSED_ON(SQL_HANDLE_DBC, h, SQLGetInfo,
                   (SQLHDBC h, SQLUSMALLINT a, SQLPOINTER b, SQLSMALLINT c, SQLSMALLINT *d), (h, a, b, c, d))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLGetStmtAttrW,
                   (SQLHSTMT s, SQLINTEGER a, SQLPOINTER b, SQLINTEGER c, SQLINTEGER *d), (s, a, b, c, d))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLGetStmtAttr,
                   (SQLHSTMT s, SQLINTEGER a, SQLPOINTER b, SQLINTEGER c, SQLINTEGER *d), (s, a, b, c, d))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLGetTypeInfoW, (SQLHSTMT s, SQLSMALLINT a), (s, a))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLNumResultCols, (SQLHSTMT s, SQLSMALLINT *a), (s, a))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLPrepareW, (SQLHSTMT s, SQLWCHAR *a, SQLINTEGER b), (s, a, b))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLPrimaryKeysW,
                   (SQLHSTMT s, SQLWCHAR *a, SQLSMALLINT b, SQLWCHAR *c, SQLSMALLINT d, SQLWCHAR *e, SQLSMALLINT f),
                   (s, a, b, c, d, e, f))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLRowCount, (SQLHSTMT s, SQLLEN *a), (s, a))
VETTREL_REFUSED_ON(SQL_HANDLE_DBC, h, SQLSetConnectAttrW, (SQLHDBC h, SQLINTEGER a, SQLPOINTER b, SQLINTEGER c),
                   (h, a, b, c))
VETTREL_REFUSED_ON(SQL_HANDLE_ENV, h, SQLSetEnvAttr, (SQLHENV h, SQLINTEGER a, SQLPOINTER b, SQLINTEGER c), (h, a, b, c))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLSetStmtAttrW, (SQLHSTMT s, SQLINTEGER a, SQLPOINTER b, SQLINTEGER c),
                   (s, a, b, c))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLSetStmtAttr, (SQLHSTMT s, SQLINTEGER a, SQLPOINTER b, SQLINTEGER c),
                   (s, a, b, c))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLSpecialColumnsW,
                   (SQLHSTMT s, SQLUSMALLINT a, SQLWCHAR *b, SQLSMALLINT c, SQLWCHAR *d, SQLSMALLINT e, SQLWCHAR *f,
                    SQLSMALLINT g, SQLUSMALLINT h, SQLUSMALLINT i),
                   (s, a, b, c, d, e, f, g, h, i))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLSpecialColumns,
                   (SQLHSTMT s, SQLUSMALLINT a, SQLCHAR *b, SQLSMALLINT c, SQLCHAR *d, SQLSMALLINT e, SQLCHAR *f,
                    SQLSMALLINT g, SQLUSMALLINT h, SQLUSMALLINT i),
                   (s, a, b, c, d, e, f, g, h, i))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLTablesW,
                   (SQLHSTMT s, SQLWCHAR *a, SQLSMALLINT b, SQLWCHAR *c, SQLSMALLINT d, SQLWCHAR *e, SQLSMALLINT f,
                    SQLWCHAR *g, SQLSMALLINT h),
                   (s, a, b, c, d, e, f, g, h))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLBindCol,
                   (SQLHSTMT s, SQLUSMALLINT a, SQLSMALLINT b, SQLPOINTER c, SQLLEN d, SQLLEN *e), (s, a, b, c, d, e))
VETTREL_REFUSED_ON(SQL_HANDLE_STMT, s, SQLSetPos, (SQLHSTMT s, SQLSETPOSIROW a, SQLUSMALLINT b, SQLUSMALLINT c),
                   (s, a, b, c))

#undef VETTREL_REFUSED_ON

} // extern "C"
#undef VETTREL_DM
