// The start-up figure's reference: a minimal Qt Widgets window of the given
// size that prints when it first painted and quits, started as the program is.
// With "text" it shows one line of text as well: what any text on a first
// screen costs (fontconfig's start, a face, its layout).
#include "bench/startup_probe.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QWidget window;
    window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    if (argc == 4)
        (new QLabel(QStringLiteral("Connection, command, query, table"), &window))->move(8, 8);
    vettrel::probeFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
