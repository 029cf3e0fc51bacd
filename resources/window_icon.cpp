#include "resources/window_icon.h"

#include "resources/app_icon.h"

#include <QPixmap>
#include <QResource>

QIcon applicationIcon()
{
    // Drawn at build time (drawing them here took longer than making the
    // rest of the window) and kept as raw pixels: nothing to decode either.
    QIcon icon;
    for (int size : applicationIconSizes()) {
        if (size > 128)
            continue;
        const QResource pixels(QStringLiteral(":/vettrel/icons/%1x%1/vettrel.argb32").arg(size));
        if (pixels.compressionAlgorithm() != QResource::NoCompression || pixels.size() != qint64(size) * size * 4)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage(pixels.data(), size, size, QImage::Format_ARGB32_Premultiplied)));
    }
    return icon;
}
