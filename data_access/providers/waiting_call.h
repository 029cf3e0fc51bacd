#pragma once
// A driver call that blocks inside the client library (an ODBC driver's
// execute, any driver's connect but PostgreSQL's) runs on a worker that does
// nothing but that call, while this thread lets the progress window's events
// through. No component code runs on the worker.
#include <QElapsedTimer>
#include <functional>

namespace vettrel {

struct WaitingCallStops {
    std::function<void()> cancel; // asked once, when the user cancels
    std::function<void()> force;  // when the call has not ended ForceAfterMs after
};

constexpr int ForceAfterMs = 500;

// One step of a wait loop: lets the progress window's events through and,
// once the user cancelled, asks the engine to stop, then forces it.
class CancelOnPulse {
public:
    explicit CancelOnPulse(WaitingCallStops stops) : stops_(std::move(stops)) {}
    void pulse();

private:
    WaitingCallStops stops_;
    bool cancelled_ = false;
    bool forced_ = false;
    QElapsedTimer sinceCancel_;
};

bool runOnWaiter(const std::function<bool()> &call, const WaitingCallStops &stops);

} // namespace vettrel
