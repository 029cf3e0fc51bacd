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

    // Seven capitals in a 32-pixel disc: condensed to fit inside it.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(10);
    font.setBold(true);
    font.setStretch(QFont::Condensed);
    QPainterPath title;
    title.addText(0, 0, font, QStringLiteral("VETTREL"));
    const QRectF box = title.boundingRect();
    const qreal scale = std::min(1.0, 28.0 / box.width());
    QTransform t;
    t.translate(16, 16);
    t.scale(scale, 1);
    t.translate(-box.center().x(), -box.center().y());
    title = t.map(title);
    p.setPen(QPen(QColor(0, 20, 70), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(title);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(title);
    return icon;
}
