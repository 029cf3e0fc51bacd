/*
 * A line edit that skips redundant changes and decides from the focus reason whether to select its
 * text.
 */
#include "controls/tedit.h"

#include "controls/tfont.h"

#include <QFocusEvent>

#include <limits>

namespace vettrel {

TEdit::TEdit(QWidget *parent) : QLineEdit(parent), TControl(this)
{
    // The toolkit's edit keeps any text it is given, however long.
    setMaxLength(std::numeric_limits<int>::max());
}

void TEdit::setText(const QString &text)
{
    // Setting even the same text in Qt moves the cursor to the end and drops the selection and
    // undo history.
    if (text != this->text())
        QLineEdit::setText(text);
}

void TEdit::setColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    setBaseColor(this, color);
}

TColor TEdit::FontColor() const { return fontColor(this); }
void TEdit::setFontColor(TColor color)
{
    if (color != FontColor())
        vettrel::setFontColor(this, color);
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Returning from a popup or another window keeps the selection as it was.
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
        break;
    default:
        selectAll();
    }
}

} // namespace vettrel
