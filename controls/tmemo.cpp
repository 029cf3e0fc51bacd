#include "controls/tmemo.h"

#include "controls/tfont.h"

#include "controls/memo_text.h"

#include <QKeyEvent>
#include <QTextBlock>

namespace vettrel {

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent), TControl(this)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

QStringList TMemo::Lines() const
{
    QStringList lines;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines;
}

QString TMemo::Text() const { return memo_text::joinLines(Lines()); }

void TMemo::setLines(const QStringList &lines)
{
    if (lines == Lines())
        return; // the same text: the caret and the scroll position stay
    // One paragraph per line; a paragraph separator keeps Qt from reading
    // anything else in the text as a break.
    setPlainText(lines.join(QChar::ParagraphSeparator));
}

void TMemo::setText(const QString &text) { setLines(memo_text::splitLines(text)); }
void TMemo::Clear() { clear(); }
void TMemo::AppendLine(const QString &line) { setLines(memo_text::appendLine(Lines(), line)); }

void TMemo::keyPressEvent(QKeyEvent *event)
{
    // With Shift, Qt would insert a soft line separator that shows as a break
    // but reads back as part of one line; here every break is a new line.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::setColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    setBaseColor(this, color);
}

} // namespace vettrel
