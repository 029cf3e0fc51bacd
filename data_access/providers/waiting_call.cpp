/*
 * Keeps the calling thread responsive during a blocking call: a worker makes the call while the
 * caller wakes about every 10 ms to pulse, and a cancel is followed by force if the call still
 * runs 500 ms later.
 */
#include "data_access/providers/waiting_call.h"
#include "data_access/statement_trace.h"
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vettrel {

namespace {
constexpr std::chrono::milliseconds kPulseEvery{10};
}

void CancelOnPulse::pulse()
{
    const bool stop = StatementTrace::pulse();
    if (stop && !cancelled_) {
        cancelled_ = true;
        sinceCancel_.start();
        stops_.cancel();
    } else if (cancelled_ && !forced_ && sinceCancel_.elapsed() >= ForceAfterMs) {
        forced_ = true;
        stops_.force();
    }
}

bool runOnWaiter(const std::function<bool()> &call, const WaitingCallStops &stops)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool result = false;
    std::thread worker([&] {
        // Must not throw, since an exception leaving a thread's function ends the process.
        const bool r = call();
        const std::lock_guard lock(mutex);
        result = r;
        done = true;
        ended.notify_one();
    });
    CancelOnPulse stopper(stops);
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, kPulseEvery, [&] { return done; })) {
        // Unlocked during the pulse so the worker can store its result meanwhile.
        lock.unlock();
        stopper.pulse();
        lock.lock();
    }
    lock.unlock();
    worker.join();
    return result;
}

} // namespace vettrel
