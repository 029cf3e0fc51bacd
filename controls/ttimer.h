#pragma once
// A periodic tick on the user-interface thread. Modal dialogs run their own
// event loop, so ticks go on while one is open.
#include "controls/event_guard.h"

#include <QObject>
#include <QTimer>

namespace vettrel {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject *owner);

    bool Enabled() const { return enabled_; }
    // Enabling an enabled timer keeps its running period.
    void setEnabled(bool enabled);
    int Interval() const { return interval_; }
    // A new interval starts a new period when the timer runs.
    void setInterval(int milliseconds);

    TNotifyEvent OnTimer;

private:
    void update();
    QTimer timer_{this}; // a child, so tools can see its period
    bool enabled_ = true;
    int interval_ = 1000;
};

} // namespace vettrel
