#pragma once
// Paints a grid cell that holds one line of text, as the item view style
// would, with one text layout where the style makes five (each of its rect
// queries lays the text out again, then it elides and draws). Text layout is
// most of a page's cost, so Page Down costs about what the cells show.
#include <QStyleOptionViewItem>

class QPainter;
class QWidget;

namespace vettrel {

class PlainCellPainter {
public:
    // False, having painted nothing, where the style's own drawing could
    // differ: a check box or icon, an open editor, a text on several lines,
    // or a style that draws item cells its own way.
    static bool paint(QPainter *painter, const QStyleOptionViewItem &cell, const QWidget *widget);
};

} // namespace vettrel
