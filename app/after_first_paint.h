#pragma once
// Start-up work the window's first paint does not need runs once that paint
// is done, so the window shows sooner.
#include <QWidget>
#include <functional>

namespace vettrel {

// Runs `work` once, from the event loop, after `window` has painted for the
// first time.
void afterFirstPaint(QWidget *window, std::function<void()> work);

} // namespace vettrel
