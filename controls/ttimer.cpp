/*
 * Ticks through a QTimer that runs only while the enabled flag is set and the interval is
 * positive; both setters restart or stop it through update().
 */
#include "controls/ttimer.h"

namespace vettrel {

TTimer::TTimer(QObject *owner) : QObject(owner)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { fireTickFromQt(OnTimer, this); });
    // The defaults, enabled and 1000 ms, start the period already here.
    update();
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void TTimer::setInterval(int milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    update();
}

void TTimer::update()
{
    // Zero would make QTimer fire on every event loop pass, so it stops the ticks while Enabled()
    // stays true.
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}

} // namespace vettrel
