#include "resources/app_icon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

QImage drawApplicationIcon()
{
    QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);

    QRadialGradient disc(QPointF(16, 16), 16, QPointF(13, 12));
    disc.setColorAt(0.0, QColor(150, 190, 255));
    disc.setColorAt(0.6, QColor(40, 90, 210));
    disc.setColorAt(1.0, QColor(10, 40, 140));
    p.setPen(QPen(QColor(10, 30, 100), 1));
    p.setBrush(disc);
    p.drawEllipse(QRectF(0.5, 0.5, 31, 31));

    // Seven capitals in a 32-pixel disc: drawn without smoothing so that the
    // thin strokes stay white, then edged pixel by pixel.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    font.setBold(true);
    QPainterPath title;
    title.addText(0, 0, font, QStringLiteral("VETTREL"));
    const QRectF box = title.boundingRect();
    QTransform t;
    t.translate(16, 16);
    t.scale(std::min(1.0, 28.0 / box.width()), 1);
    t.translate(-box.center().x(), -box.center().y());
    QImage mask(32, 32, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter m(&mask);
        m.fillPath(t.map(title), Qt::white);
    }
    p.end();
    const QRgb white = qRgb(255, 255, 255), edge = qRgb(0, 20, 70);
    auto lit = [&](int x, int y) { return x >= 0 && y >= 0 && x < 32 && y < 32 && qGray(mask.pixel(x, y)) > 0; };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (lit(x, y))
                icon.setPixel(x, y, white);
            else if (lit(x - 1, y) || lit(x + 1, y) || lit(x, y - 1) || lit(x, y + 1))
                icon.setPixel(x, y, edge);
        }
    return icon;
}
