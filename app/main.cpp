// Vettrel: one window for trying out the data-access components.
#include "app/start_up.h"

#include <QApplication>

using namespace vettrel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return runVettrel(app);
}
