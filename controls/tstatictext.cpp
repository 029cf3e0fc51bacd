/*
 * Mouse events pass through a click tracker, and a release it accepts calls Click(), which is also
 * the entry for a press that comes without a mouse.
 */
#include "controls/tstatictext.h"

#include "controls/control_accessibility.h"
#include "controls/timage.h"
#include "controls/tpanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace vettrel {

TStaticText::TStaticText(QWidget *parent) : QWidget(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer erases beneath the widget, so paintEvent fills the whole rectangle before
    // drawing pictures.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installControlAccessibility();
}

void TStaticText::Click() { fireFromQt(OnClick, this); }

void TStaticText::paintEvent(QPaintEvent *)
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    QPainter p(this);
    p.fillRect(rect(), parent->palette().color(parent->backgroundRole()));
    const QRect mine = geometry();
    for (QObject *child : parent->children()) {
        auto *image = qobject_cast<TImage *>(child);
        // Both geometries are in the parent's coordinates: an image at x 10 under a spot at x 30
        // is drawn at -20.
        if (image && !image->isHidden() && image->geometry().intersects(mine))
            p.drawImage(image->pos() - mine.topLeft(), image->Picture());
    }
}

void TStaticText::mousePressEvent(QMouseEvent *event) { click_.press(event); }

void TStaticText::mouseReleaseEvent(QMouseEvent *event)
{
    if (click_.release(this, event))
        Click();
}

} // namespace vettrel
