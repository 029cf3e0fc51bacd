/*
 * Runs event handlers behind a catch-all feeding one replaceable failure handler; a shared depth
 * count drops events arriving mid-handler, ticks excepted.
 */
#include "controls/event_guard.h"

#include <utility>

namespace vettrel {

namespace {
FailureHandler &installedHandler()
{
    static FailureHandler handler;
    return handler;
}
}

FailureHandler setFailureHandler(FailureHandler handler)
{
    return std::exchange(installedHandler(), std::move(handler));
}

void reportFailure(std::exception_ptr failure) noexcept
{
    try {
        if (installedHandler())
            installedHandler()(failure);
    } catch (...) {
        // The failure handler itself failed: nothing is left to tell.
    }
}

namespace {
int running = 0; // handlers started by events, the outermost included

void runGuarded(const TNotifyEvent &handler, QObject *sender) noexcept
{
    // A tick during a click takes the count from 1 to 2 and back, so the click still blocks
    // others.
    ++running;
    try {
        handler(sender);
    } catch (...) {
        reportFailure(std::current_exception());
    }
    // Failures end in the catch above, so this line still runs and later clicks are not dropped.
    --running;
}
} // namespace

void fireFromQt(const TNotifyEvent &handler, QObject *sender) noexcept
{
    if (handler && running == 0)
        runGuarded(handler, sender);
}

void fireTickFromQt(const TNotifyEvent &handler, QObject *sender) noexcept
{
    if (handler)
        runGuarded(handler, sender);
}

bool handlerRunning() { return running > 0; }

} // namespace vettrel
