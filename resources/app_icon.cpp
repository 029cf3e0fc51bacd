/*
 * Renders the icon in two passes. The disc is painted straight into the image with antialiasing;
 * the title goes into a separate grey mask first, so that a loop over the pixels can then tell
 * letter, edge and disc apart and overwrite the first two. Lengths derive from one scale factor,
 * and nothing but the fixed list of sizes outlives a call.
 */
#include "resources/app_icon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

QImage drawApplicationIcon(int size)
{
    const double s = size / 32.0;
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);

    QRadialGradient disc(QPointF(16 * s, 16 * s), 16 * s, QPointF(13 * s, 12 * s));
    disc.setColorAt(0.0, QColor(150, 190, 255));
    disc.setColorAt(0.6, QColor(40, 90, 210));
    disc.setColorAt(1.0, QColor(10, 40, 140));
    p.setPen(QPen(QColor(10, 30, 100), s));
    p.setBrush(disc);
    p.drawEllipse(QRectF(s / 2, s / 2, size - s, size - s));

    // Seven capitals in a small disc: drawn without smoothing so that the
    // thin strokes stay white, then edged pixel by pixel.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(std::max(1, int(std::lround(13 * s))));
    font.setBold(true);
    QPainterPath title;
    title.addText(0, 0, font, QStringLiteral("VETTREL"));
    const QRectF box = title.boundingRect();
    QTransform t;
    t.translate(16 * s, 16 * s);
    // Transforms apply in the reverse of the order written: the title's centre moves to the
    // origin, is squeezed there, then lands on the disc's centre. The min keeps a title narrower
    // than 28 design pixels from being stretched.
    t.scale(std::min(1.0, 28 * s / box.width()), 1);
    t.translate(-box.center().x(), -box.center().y());
    QImage mask(size, size, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter m(&mask);
        m.fillPath(t.map(title), Qt::white);
    }
    p.end();
    // The edge is as wide as one design pixel, at least one pixel.
    const int reach = std::max(1, int(std::lround(s)));
    const QRgb white = qRgb(255, 255, 255), edge = qRgb(0, 20, 70);
    // The bounds come first, so neighbours outside the image count as unlit.
    auto lit = [&](int x, int y) { return x >= 0 && y >= 0 && x < size && y < size && qGray(mask.pixel(x, y)) > 0; };
    auto nearLit = [&](int x, int y) {
        // Walks a diamond, |dx| + |dy| <= reach. At size 48, s is 1.5 and reach rounds to 2, which
        // makes 13 pixels.
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = std::abs(dy) - reach; dx <= reach - std::abs(dy); ++dx)
                if (lit(x + dx, y + dy))
                    return true;
        return false;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (lit(x, y))
                icon.setPixel(x, y, white);
            else if (nearLit(x, y))
                icon.setPixel(x, y, edge);
        }
    return icon;
}

const QList<int> &applicationIconSizes()
{
    static const QList<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}
