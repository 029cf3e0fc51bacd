// Writes the application icon as a PNG file, for installing with the program.
#include "resources/app_icon.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    return drawApplicationIcon().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
