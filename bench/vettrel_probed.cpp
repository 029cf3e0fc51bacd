// The program, started as main.cpp starts it, that prints when its window
// first painted and quits.
#include "app/start_up.h"
#include "bench/startup_probe.h"

#include <QApplication>

using namespace vettrel;

int main(int, char **argv)
{
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    return runVettrel(app, [](QWidget *window) { probeFirstPaint(window); });
}
