// The program under a dark desktop palette (Fusion style), for looking at
// the window as a dark theme shows it: dark_look [Qt arguments].
#include "tests/main_window/dark_palette.h"

#include "app/start_up.h"

#include <QApplication>
#include <QStyleFactory>

using namespace vettrel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkDesktopPalette());
    return runVettrel(app);
}
