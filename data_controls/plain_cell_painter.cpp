/*
 * Decides whether a cell is simple enough to draw directly, and if so draws it in the style's
 * order: panel, text, focus frame. All the checks, and the single text layout they share with the
 * drawing, come before the first painter call, so a false return leaves the painter untouched and
 * the caller can hand the cell to the style.
 */
#include "data_controls/plain_cell_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QTextLayout>
#include <QWidget>
#include <QtMath>

namespace vettrel {

namespace {

// The styles whose item cells are the common style's: background, text,
// focus frame, nothing of their own.
bool drawsCommonCells(const QStyle *style)
{
    // Proxies are unwrapped because the base style decides how cells look; a grid that installs
    // its own QProxyStyle over Fusion still qualifies. A null style ends the loop and is refused
    // below.
    while (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    if (!style || style->inherits("QStyleSheetStyle"))
        return false;
    const QString name = style->name();
    return name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

// Lays `text` out as one line `width` wide; false when it breaks into more.
bool layOutLine(QTextLayout &layout, const QString &text, const QTextOption &option, int width)
{
    layout.setText(text);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(width);
    // createLine() gives an invalid line once the text is used up, so a valid second line means
    // that the first did not hold everything.
    const bool more = line.isValid() && layout.createLine().isValid();
    layout.endLayout();
    return line.isValid() && !more;
}

} // namespace

bool PlainCellPainter::paint(QPainter *painter, const QStyleOptionViewItem &cell, const QWidget *widget)
{
    using O = QStyleOptionViewItem;
    // QStyledItemDelegate turns line breaks into LineSeparator, which is why that character marks
    // a text of several lines.
    if (cell.features & (O::HasCheckIndicator | O::HasDecoration)
        || cell.state & QStyle::State_Editing || cell.text.contains(QChar::LineSeparator))
        return false;
    const QStyle *style = widget ? widget->style() : nullptr;
    if (!drawsCommonCells(style))
        return false;

    // Where the style puts a text with no check box or icon beside it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The margin comes off both sides: with a frame margin of 2 it is 3, and a cell 100 wide
    // leaves 94 for the text.
    const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
    QTextOption option;
    // A wrapping view (QTableView's default) gets the same line breaks; a
    // text that wraps onto a second line is left to the style.
    option.setWrapMode(cell.features & O::WrapText ? QTextOption::WordWrap : QTextOption::ManualWrap);
    option.setTextDirection(cell.direction);
    option.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QTextLayout layout(QString(), cell.font);
    if (!cell.text.isEmpty()) {
        if (!layOutLine(layout, cell.text, option, textRect.width()))
            return false;
        // Without word wrap, or with one long word, a text can stay on one line and still be too
        // wide. It is shortened and laid out again, so the line drawn below is the elided one.
        if (layout.lineAt(0).naturalTextWidth() > textRect.width())
            layOutLine(layout, QFontMetrics(cell.font).elidedText(cell.text, cell.textElideMode, textRect.width()),
                       option, textRect.width());
    }

    painter->save();
    // The cell's rect is intersected with a clip already set, so drawing stays inside both;
    // restore() brings the old clip back.
    painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & cell.rect : QRegion(cell.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // An enabled cell in a window that is not active takes the inactive colours.
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    if (!cell.text.isEmpty()) {
        painter->setPen(cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        const QTextLine line = layout.lineAt(0);
        const QRect placed = QStyle::alignedRect(cell.direction, cell.displayAlignment,
                                                 QSize(textRect.width(), qCeil(line.height())), textRect);
        layout.draw(painter, QPointF(textRect.x(), placed.y()));
    }
    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the part common to all style options, such as state and palette; the rect is
        // then narrowed to the focus frame's.
        focus.QStyleOption::operator=(cell);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = cell.palette.color(focusGroup, cell.state & QStyle::State_Selected ? QPalette::Highlight
                                                                                                  : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
    return true;
}

} // namespace vettrel
