#pragma once
// For the start-up benchmark: prints the system's monotonic clock (seconds)
// once `window` has painted for the first time, and quits.
#include <QWidget>

namespace vettrel {

void probeFirstPaint(QWidget *window);

} // namespace vettrel
