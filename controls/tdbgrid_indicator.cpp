/*
 * Draws the grid's vertical header as a plain strip with a small arrow on the current row. The row
 * is read from the parent view at every paint, so nothing is stored here that could go stale.
 */
#include "controls/tdbgrid_indicator.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

TDBGridIndicator::TDBGridIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

QSize TDBGridIndicator::sectionSizeFromContents(int logicalIndex) const
{
    // Asking for no width keeps the header text from widening the strip; the height stays the base
    // class's.
    return QSize(0, QHeaderView::sectionSizeFromContents(logicalIndex).height());
}

void TDBGridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const auto *view = qobject_cast<const QAbstractItemView *>(parentWidget());
    if (view && view->currentIndex().isValid() && view->currentIndex().row() == logicalIndex) {
        const QPointF c = QRectF(rect).center();
        QPainterPath arrow;
        // Around a centre of (5, 10) the points are (3, 6), (7, 10) and (3, 14): an arrow pointing
        // right.
        arrow.moveTo(c.x() - 2, c.y() - 4);
        arrow.lineTo(c.x() + 2, c.y());
        arrow.lineTo(c.x() - 2, c.y() + 4);
        arrow.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, palette().color(QPalette::WindowText));
    }
    painter->restore();
}
