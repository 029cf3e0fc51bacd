// Writes the application icon at one size as a PNG file, for installing
// with the program: write_icon SIZE FILE.
#include "resources/app_icon.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    bool ok = false;
    const int size = QByteArray(argv[1]).toInt(&ok);
    if (!ok || !applicationIconSizes().contains(size))
        return 2;
    return drawApplicationIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
