/*
 * Forwards geometry, visibility and stacking to the wrapped Qt widget, while hint, tab order and
 * anchors live in TControl itself. The single-edge setters all go through setBounds. setAnchors
 * must run before applyAnchors has any effect, since it records the rectangles that later resizes
 * are computed from.
 */
#include "controls/tcontrol.h"

#include <QWidget>

namespace vettrel {

int TControl::Left() const { return self_->x(); }
int TControl::Top() const { return self_->y(); }
int TControl::Width() const { return self_->width(); }
int TControl::Height() const { return self_->height(); }

void TControl::setLeft(int left) { setBounds(left, Top(), Width(), Height()); }
void TControl::setTop(int top) { setBounds(Left(), top, Width(), Height()); }
void TControl::setWidth(int width) { setBounds(Left(), Top(), width, Height()); }
void TControl::setHeight(int height) { setBounds(Left(), Top(), Width(), height); }

void TControl::setBounds(int left, int top, int width, int height)
{
    const QRect r(left, top, width, height);
    if (self_->geometry() != r) // same place: no repaint
        self_->setGeometry(r);
}

bool TControl::Visible() const { return !self_->isHidden(); }
// WA_ForceDisabled marks a widget disabled in its own right; isEnabled() would also be false under
// a disabled parent.
bool TControl::Enabled() const { return !self_->testAttribute(Qt::WA_ForceDisabled); }

void TControl::Show()
{
    self_->setVisible(true);
    self_->raise();
}

void TControl::Hide() { self_->setVisible(false); }
void TControl::BringToFront() { self_->raise(); }
void TControl::SendToBack() { self_->lower(); }

void TControl::setHint(const QString &hint)
{
    hint_ = hint;
    QString shown = hint;
    // CR LF has to go first, or each pair would turn into two line breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    self_->setToolTip(shown);
}

void TControl::setAnchors(TAnchors anchors)
{
    anchors_ = anchors;
    designRect_ = self_->geometry();
    designParentSize_ = self_->parentWidget() ? self_->parentWidget()->size() : QSize();
}

void TControl::applyAnchors(QSize parentSize)
{
    if (anchors_ == (TAnchor::akLeft | TAnchor::akTop) || !designParentSize_.isValid())
        return;
    // QRect::right() is left + width - 1, hence the extra 1. At left 300 and width 80 in a parent
    // 400 wide, right() is 379 and the gap 20.
    const int rightGap = designParentSize_.width() - designRect_.right() - 1;
    const int bottomGap = designParentSize_.height() - designRect_.bottom() - 1;
    int left = designRect_.left(), width = designRect_.width();
    int top = designRect_.top(), height = designRect_.height();
    // If that parent grows to 500, left and right anchors together stretch the width to 180; the
    // right anchor alone moves left to 400.
    if (anchors_.testFlag(TAnchor::akRight)) {
        if (anchors_.testFlag(TAnchor::akLeft))
            width = parentSize.width() - rightGap - left;
        else
            left = parentSize.width() - rightGap - width;
    }
    if (anchors_.testFlag(TAnchor::akBottom)) {
        if (anchors_.testFlag(TAnchor::akTop))
            height = parentSize.height() - bottomGap - top;
        else
            top = parentSize.height() - bottomGap - height;
    }
    // A parent shrunk too far would give a negative size. The clamp leaves designRect_ alone, so
    // the control regains its size when the parent grows back.
    setBounds(left, top, qMax(0, width), qMax(0, height));
}

} // namespace vettrel
