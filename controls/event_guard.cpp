/*
 * Keeps the process-wide failure handler in a function-local static and turns exceptions from
 * event handlers into calls to it.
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

void fireFromQt(const TNotifyEvent &handler, QObject *sender) noexcept
{
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (...) {
        // The exception_ptr keeps the thrown object and its type, so the failure handler can
        // rethrow it to tell failures apart.
        reportFailure(std::current_exception());
    }
}

} // namespace vettrel
