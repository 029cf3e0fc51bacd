#pragma once
// The program after its application object exists: title, icon, failure
// handler, translations, fonts, drivers, the login dialog, the window and
// the event loop. Returns the exit code.
class QApplication;

int runVettrel(QApplication &app);
