#include "controls/tform.h"

#include "controls/tcontrol.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace vettrel {

QPoint desktopCenterPosition(const QRect &desktop, const QSize &outer)
{
    const int left = desktop.left() + desktop.width() / 2 - outer.width() / 2;
    const int top = desktop.top() + desktop.height() / 2 - outer.height() / 2;
    return QPoint(std::max(left, desktop.left()), std::max(top, desktop.top()));
}

namespace {

QList<TControl *> controlsOf(const QWidget *parent)
{
    QList<TControl *> controls;
    for (QObject *child : parent->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
            if (auto *c = dynamic_cast<TControl *>(w))
                controls.append(c);
    return controls;
}

void collectTabChain(const QWidget *parent, QList<QWidget *> &chain)
{
    QList<TControl *> controls = controlsOf(parent);
    controls.removeIf([](TControl *c) { return c->TabOrder() < 0; });
    std::stable_sort(controls.begin(), controls.end(),
                     [](TControl *a, TControl *b) { return a->TabOrder() < b->TabOrder(); });
    for (TControl *c : controls) {
        QWidget *w = c->widget();
        if (w->focusPolicy() & Qt::TabFocus)
            chain.append(w);
        else if (w->focusProxy())
            chain.append(w->focusProxy());
        else {
            // A container: its own controls, or Qt's focusable children
            // (a radio group's buttons, of which only the selected one takes
            // Tab, so all of them are linked).
            const qsizetype before = chain.size();
            collectTabChain(w, chain);
            if (chain.size() == before)
                for (QWidget *inner : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (inner->focusPolicy() != Qt::NoFocus)
                        chain.append(inner);
        }
    }
}

} // namespace

TForm::TForm(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void TForm::setColor(TColor color)
{
    color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color.toQColor());
    setPalette(pal);
    setAutoFillBackground(true);
}

void TForm::setOuterMinimumSize(QSize size)
{
    outerMinimum_ = size;
    updateMinimumSize();
}

void TForm::updateMinimumSize()
{
    if (!outerMinimum_.isValid() || !isVisible())
        return;
    frame_ = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QMargins frame = frame_.isNull() ? designFrame_ : frame_;
    QSize client(outerMinimum_.width() - frame.left() - frame.right(),
                 outerMinimum_.height() - frame.top() - frame.bottom());
    // A frame thinner than the design's must not widen the design client.
    if (designSize_.isValid())
        client = client.boundedTo(designSize_);
    if (minimumSize() == client)
        return;
    const QSize before = size();
    const bool onlyForced = before == forcedSize_;
    setMinimumSize(client);
    // Until the window manager frames the window the frame counts as empty and
    // the minimum may have widened the window; give back the size it had.
    if (onlyForced && designSize_.isValid())
        resize(designSize_.expandedTo(client));
    forcedSize_ = size() != before ? size() : QSize();
}

QList<QWidget *> TForm::tabChain() const
{
    QList<QWidget *> chain;
    collectTabChain(this, chain);
    return chain;
}

void TForm::applyTabOrder()
{
    const QList<QWidget *> chain = tabChain();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (TControl *c : controlsOf(this))
        c->applyAnchors(event->size());
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!designSize_.isValid())
        designSize_ = size();
    updateMinimumSize();
    if (!placed_ && !event->spontaneous()) {
        placed_ = true;
        placeAtDesktopCenter();
        // Without a window manager the window may never be activated; the
        // focus widget set now is the one activation gives the focus to.
        focusFirstControl();
    }
}

void TForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    frameMayHaveChanged();
}

bool TForm::event(QEvent *event)
{
    // A window manager frames the window after it is shown, and nothing but
    // the next paint may tell: look at the frame then, outside the paint.
    if (event->type() == QEvent::Paint && windowHandle() && windowHandle()->frameMargins() != frame_)
        QMetaObject::invokeMethod(this, &TForm::frameMayHaveChanged, Qt::QueuedConnection);
    return QWidget::event(event);
}

void TForm::frameMayHaveChanged()
{
    const QMargins before = frame_;
    updateMinimumSize();
    // Centred at first show for an empty frame; once the real frame is known,
    // centre again for the real outer size. The user cannot have moved the
    // window before it had a frame to drag.
    if (before.isNull() && !frame_.isNull() && !recentred_) {
        recentred_ = true;
        placeAtDesktopCenter();
    }
}

void TForm::placeAtDesktopCenter()
{
    QScreen *screen = windowHandle() && windowHandle()->screen() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize outer = size().grownBy(frame_);
    move(desktopCenterPosition(screen->virtualGeometry(), outer));
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || activated_ || !isActiveWindow())
        return;
    activated_ = true;
    focusFirstControl();
}

void TForm::focusFirstControl()
{
    for (QWidget *w : tabChain())
        if (w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                edit->selectAll();
            return;
        }
}

} // namespace vettrel
