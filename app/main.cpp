// Vettrel: one window for trying out the data-access components.
#include "app/start_up.h"

#include <QApplication>

using namespace vettrel;

int main(int, char **argv)
{
    // Nothing is configured from outside: Qt's own arguments (-style,
    // -reverse, ...) are not handed on either.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    return runVettrel(app);
}
