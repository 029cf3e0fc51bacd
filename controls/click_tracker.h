#pragma once
// A click as the original toolkit counted it: the left button pressed and
// released inside the control.
#include <QMouseEvent>
#include <QWidget>

namespace vettrel {

class ClickTracker {
public:
    void press(const QMouseEvent *event) { pressed_ = event->button() == Qt::LeftButton; }
    // True when this release completes a click on the widget.
    bool release(const QWidget *widget, const QMouseEvent *event)
    {
        const bool click = pressed_ && event->button() == Qt::LeftButton
                           && widget->rect().contains(event->position().toPoint());
        pressed_ = false;
        return click;
    }

private:
    bool pressed_ = false;
};

} // namespace vettrel
