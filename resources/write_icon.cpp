// Writes the application icon at one size, for installing with the program
// (FILE.png) or for the window icon built into it (FILE.argb32: the
// premultiplied pixels as they lie in memory): write_icon SIZE FILE.
#include "resources/app_icon.h"

#include <QFile>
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
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QImage icon = drawApplicationIcon(size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (path.endsWith(QLatin1String(".png")))
        return icon.save(path, "PNG") ? 0 : 1;
    QFile raw(path);
    const auto bytes = qint64(icon.sizeInBytes());
    return raw.open(QIODevice::WriteOnly) && raw.write(reinterpret_cast<const char *>(icon.constBits()), bytes) == bytes
        ? 0 : 1;
}
