#pragma once
#include <functional>

class QApplication;
class QWidget;

namespace vettrel {

// The program after its application object exists: title, icon, failure
// handler, translations, fonts, drivers, the login dialog, the window and
// the event loop. Returns the exit code. `beforeShow` sees the window
// before it shows (the start-up benchmark's probe).
int runVettrel(QApplication &app, const std::function<void(QWidget *)> &beforeShow = {});

} // namespace vettrel
