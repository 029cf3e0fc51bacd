#pragma once

class QApplication;

namespace vettrel {

// The program after its application object exists: title, icon, failure
// handler, translations, fonts, drivers, the login dialog, the window and
// the event loop. Returns the exit code.

int runVettrel(QApplication &app);

} // namespace vettrel
