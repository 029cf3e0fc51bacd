/*
 * Paints the grid's indicator column from the mark the model gives as vertical header data. The
 * model announces a changed mark row by row, and each announcement repaints just that section.
 */
#include "data_controls/tdbgridindicator.h"

#include "data_controls/tdbgridmodel.h"

#include <QPainter>
#include <QPainterPath>

namespace vettrel {

TDBGridIndicator::TDBGridIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void TDBGridIndicator::setModel(QAbstractItemModel *model)
{
    QHeaderView::setModel(model);
    // Dropped before the new model is looked at, so that a null model or one of another type
    // leaves no connection to the former one.
    disconnect(markWatch_);
    if (const auto *grid = qobject_cast<TDBGridModel *>(model))
        markWatch_ = connect(grid, &TDBGridModel::rowMarkChanged, this, [this](int row) { updateSection(row); });
}

QSize TDBGridIndicator::sectionSizeFromContents(int) const
{
    // Width 0 claims no room for contents, and the fixed height spares reading any row's data.
    return QSize(0, defaultSectionSize());
}

void TDBGridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    // Without a model the mark is 0, which is NoMark and draws only the background and the lines.
    const int mark = model() ? model()->headerData(logicalIndex, Qt::Vertical, TDBGridModel::MarkRole).toInt() : 0;
    const QPointF c = QRectF(rect).center();
    const QColor ink = palette().color(QPalette::WindowText);
    painter->setRenderHint(QPainter::Antialiasing);
    switch (mark) {
    case TDBGridModel::BrowseMark: {
        QPainterPath arrow;
        arrow.moveTo(c.x() - 2, c.y() - 4);
        arrow.lineTo(c.x() + 2, c.y());
        arrow.lineTo(c.x() - 2, c.y() + 4);
        arrow.closeSubpath();
        painter->fillPath(arrow, ink);
        break;
    }
    case TDBGridModel::EditMark:
        painter->setPen(QPen(ink, 1.2));
        painter->drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
        painter->drawLine(QPointF(c.x() - 2, c.y() - 4), QPointF(c.x() + 2, c.y() - 4));
        painter->drawLine(QPointF(c.x() - 2, c.y() + 4), QPointF(c.x() + 2, c.y() + 4));
        break;
    case TDBGridModel::InsertMark:
        painter->setPen(QPen(ink, 1.2));
        // Three strokes through the centre at 0, 60 and 120 degrees make a six-pointed star; save
        // and restore keep the turns from adding up.
        for (int i = 0; i < 3; ++i) {
            painter->save();
            painter->translate(c);
            painter->rotate(60.0 * i);
            painter->drawLine(QPointF(0, -3.5), QPointF(0, 3.5));
            painter->restore();
        }
        break;
    default:
        break;
    }
    painter->restore();
}

} // namespace vettrel
