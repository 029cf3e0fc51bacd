#include "controls/tbutton.h"

#include "controls/tfont.h"

#include <QKeyEvent>

namespace vettrel {

TButton::TButton(QWidget *parent) : QPushButton(parent), TControl(this)
{
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { fireFromQt(OnClick, this); });
}

void TButton::setCaption(const QString &caption)
{
    if (caption != text())
        setText(caption);
}

TColor TButton::FontColor() const { return fontColor(this); }
void TButton::setFontColor(TColor color)
{
    vettrel::setFontColor(this, color);
    keepLightFaces(this, color);
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    // Outside a dialog Qt leaves Enter to the window; the desktop's focused
    // button takes it as a click, as it does Space.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace vettrel
