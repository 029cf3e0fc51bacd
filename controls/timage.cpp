/*
 * Paints an image produced by a drawing function and caches it until the device pixel ratio or the
 * drawing changes.
 */
#include "controls/timage.h"

#include <QPainter>

namespace vettrel {

TImage::TImage(QWidget *parent) : QWidget(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TImage::setPicture(const QImage &picture)
{
    // A fixed picture becomes a drawing that ignores the ratio, so both kinds share one path.
    setPicture([picture](qreal) { return picture; });
}

void TImage::setPicture(Drawing drawing)
{
    drawing_ = std::move(drawing);
    // Without this, Picture() would return the old drawing's image while the ratio is unchanged.
    picture_ = QImage();
    const QImage &shown = Picture();
    // An image 200 pixels wide with ratio 2 makes the control 100 wide.
    resize((QSizeF(shown.size()) / shown.devicePixelRatio()).toSize());
    update();
}

const QImage &TImage::Picture() const
{
    // Asked at paint time, so a move to a screen of another ratio draws anew.
    const qreal ratio = devicePixelRatioF();
    if (drawing_ && (picture_.isNull() || drawnFor_ != ratio)) {
        picture_ = drawing_(ratio);
        drawnFor_ = ratio;
    }
    return picture_;
}

void TImage::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, Picture());
}

} // namespace vettrel
