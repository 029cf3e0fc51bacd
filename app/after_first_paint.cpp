/*
 * Installs an event filter that waits for the window's first paint event, queues the work and
 * deletes itself. The filter and the queued call both belong to the window and go with it.
 */
#include "app/after_first_paint.h"

#include <QEvent>
#include <QTimer>

namespace vettrel {

namespace {

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *window, std::function<void()> work) : QObject(window), work_(std::move(work)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            // Removed first, so that another paint before the deferred deletion cannot queue the
            // moved-from work_.
            parent()->removeEventFilter(this);
            // Queued: the paint itself finishes first.
            QTimer::singleShot(0, parent(), std::move(work_));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

void afterFirstPaint(QWidget *window, std::function<void()> work)
{
    window->installEventFilter(new FirstPaint(window, std::move(work)));
}

} // namespace vettrel
