/*
 * Paints a coloured rectangle with bevel and caption, and turns mouse clicks into OnClick. Giving
 * it a lit word makes it a lamp, whose state is derived from the colour alone. Setters store their
 * value and ask for a repaint; setColor also tells assistive tools when a lamp goes on or off.
 */
#include "controls/tpanel.h"

#include "controls/control_accessibility.h"
#include "controls/tfont.h"

#include <QAccessible>

#include <QMouseEvent>
#include <QPainter>

namespace vettrel {

TPanel::TPanel(QWidget *parent) : QWidget(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle, as its
    // first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installControlAccessibility();
}

void TPanel::setColor(TColor color)
{
    if (color == color_)
        return;
    // Lit() depends on color_, so it must be read before the new colour is stored.
    const bool wasLit = Lit();
    color_ = color;
    update();
    // Lime to red is announced; red to yellow is not, since the lamp stays unlit.
    if (isLamp() && wasLit != Lit() && QAccessible::isActive()) {
        QAccessible::State changed;
        // This marks which state changed, not its new value, so it is true for going out as well.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void TPanel::setStateWords(const QString &lit, const QString &unlit)
{
    // An empty lit word makes the panel no lamp, whatever the unlit word is.
    litWord_ = lit;
    unlitWord_ = unlit;
}

QString TPanel::StateText() const
{
    if (!isLamp())
        return {};
    return Lit() ? litWord_ : unlitWord_;
}

void TPanel::Click() { fireFromQt(OnClick, this); }

void TPanel::setCaption(const QString &caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void TPanel::setCaptionTopLeft(bool topLeft)
{
    captionTopLeft_ = topLeft;
    update();
}

void TPanel::setBevelOuter(TBevelCut bevel)
{
    bevel_ = bevel;
    update();
}

TColor TPanel::FontColor() const { return fontColor(this); }
void TPanel::setFontColor(TColor color) { vettrel::setFontColor(this, color); }

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, color_.toQColor());
    int inset = 0;
    if (bevel_ == TBevelCut::bvRaised && r.width() > 0 && r.height() > 0) {
        p.setPen(clBtnHighlight.toQColor());
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(clBtnShadow.toQColor());
        // Drawn after the highlight, the shadow takes the corners where the two meet.
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        inset = 1;
    }
    if (caption_.isEmpty())
        return;
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    // The inset keeps the caption off the bevel line.
    const QRect inner = r.adjusted(inset, inset, -inset, -inset);
    const int flags = captionTopLeft_ ? (Qt::AlignLeft | Qt::AlignTop) : Qt::AlignCenter;
    p.drawText(inner, flags | Qt::TextSingleLine, caption_);
}

void TPanel::mousePressEvent(QMouseEvent *event) { click_.press(event); }

void TPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (click_.release(this, event))
        Click();
}

} // namespace vettrel
