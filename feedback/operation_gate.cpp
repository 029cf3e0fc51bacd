/*
 * Holds back user input from the program's widgets while an operation runs, by filtering events on
 * the whole application between engage and release. Windows accepted by takesInput still get
 * theirs, and painting and timers pass. A request to close the main window is turned into a
 * request to cancel, remembered, and carried out by release.
 */
#include "feedback/operation_gate.h"
#include "data_access/statement_trace.h"
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace vettrel {

namespace {
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
} // namespace

OperationGate::OperationGate(QWidget *mainWindow, QWidget *progressWindow)
    : QObject(progressWindow), mainWindow_(mainWindow), progressWindow_(progressWindow)
{
}

void OperationGate::engage()
{
    if (engaged_)
        return;
    engaged_ = true;
    // A filter on the application sees events before their receivers do, whichever window they
    // belong to.
    qApp->installEventFilter(this);
}

void OperationGate::release()
{
    if (!engaged_)
        return;
    engaged_ = false;
    // Must be gone before the queued close is delivered, or it would catch that close as well.
    qApp->removeEventFilter(this);
    if (std::exchange(closeAsked_, false))
        // After the handler that ran the operation has ended.
        QMetaObject::invokeMethod(mainWindow_, &QWidget::close, Qt::QueuedConnection);
}

bool OperationGate::takesInput(const QWidget *window) const
{
    // The property is read from the top-level window, so a window sets it on itself and not on its
    // children, as the journal does.
    if (window == progressWindow_ || window->property(UsableDuringOperation).toBool())
        return true;
    // A dialog or popup opened during the operation must stay usable, or it could not be answered
    // or dismissed.
    const QWidget *modal = QApplication::activeModalWidget();
    const QWidget *popup = QApplication::activePopupWidget();
    return (modal && window == modal->window()) || (popup && window == popup->window());
}

bool OperationGate::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Close && widget == mainWindow_) {
        // Returning true alone would stop the event here; ignoring it also tells Qt that the
        // window stays open.
        closeAsked_ = true;
        StatementTrace::requestCancel();
        event->ignore();
        return true;
    }
    return isInput(event->type()) && !takesInput(widget->window());
}

} // namespace vettrel
