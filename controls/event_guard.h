#pragma once
// Failures are exceptions and must never unwind through a Qt frame. Every
// event a control receives from Qt (click, select, tick) runs its handler
// through fireFromQt(), which hands any failure to the installed failure
// handler. Events raised by code (a radio group's ItemIndex set inside another
// handler) call the handler directly, so its failure reaches that caller.
#include <QObject>
#include <exception>
#include <functional>

namespace vettrel {

using TNotifyEvent = std::function<void(QObject *sender)>;
using FailureHandler = std::function<void(std::exception_ptr)>;

// The handler for failures that leave an event; returns the one it replaces.
FailureHandler setFailureHandler(FailureHandler handler);
// Passes a failure to the installed handler (swallowed when none is installed).
void reportFailure(std::exception_ptr failure) noexcept;

// Runs the handler, if any, catching everything it throws; nothing when
// another handler is running.
void fireFromQt(const TNotifyEvent &handler, QObject *sender) noexcept;
// The same for a timer's tick, which also runs inside another handler.
void fireTickFromQt(const TNotifyEvent &handler, QObject *sender) noexcept;
// Whether a handler started by an event is running now.
bool handlerRunning();
// Runs the handler, if any, letting its failures through.
inline void fireFromCode(const TNotifyEvent &handler, QObject *sender)
{
    if (handler)
        handler(sender);
}

} // namespace vettrel
