/*
 * Shows the user that statements are running, through the wait cursor and the progress window. The
 * set of running ids marks where a busy spell starts and ends; in between, statementWorking lets
 * events through at intervals and returns whether Cancel was pressed.
 */
#include "feedback/operation_feedback.h"
#include "feedback/journal_window.h"
#include "feedback/progress_window.h"
#include <QApplication>
#include <QShortcut>

namespace vettrel {

OperationFeedback::OperationFeedback(QWidget *window) : QObject(window), progress_(new ProgressWindow(window))
{
    addStatementObserver(this);
}

OperationFeedback::~OperationFeedback()
{
    removeStatementObserver(this);
    if (!running_.isEmpty())
        QApplication::restoreOverrideCursor();
}

void OperationFeedback::statementChanged(const StatementEvent &event)
{
    // Override cursors stack, so one is pushed only on going busy and popped only on going idle.
    // If statements 7 and 8 overlap, the end of 7 changes nothing and the end of 8 restores the
    // cursor.
    const bool wasIdle = running_.isEmpty();
    if (event.phase == StatementEvent::Running)
        running_.insert(event.id);
    else
        running_.remove(event.id);
    if (wasIdle && !running_.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        sincePump_.start();
    } else if (!wasIdle && running_.isEmpty()) {
        QApplication::restoreOverrideCursor();
        progress_->reset();
    }
}

bool OperationFeedback::statementWorking(const StatementEvent &event)
{
    if (sincePump_.isValid() && sincePump_.elapsed() < PumpEveryMs)
        return progress_->cancelPressed();
    // Restarted before events run, so a nested call from a handler returns early for the next 25
    // ms.
    sincePump_.start();
    if (event.elapsedMs >= ShowAfterMs || progress_->isVisible()) {
        progress_->showProgress(event);
        // The window is modal: the main window's input is refused, its
        // timers and painting go on.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return progress_->cancelPressed();
}

void installFeedback(QWidget *mainWindow)
{
    new OperationFeedback(mainWindow);
    auto *journal = new JournalWindow(mainWindow);
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), mainWindow);
    QObject::connect(f12, &QShortcut::activated, journal, &JournalWindow::toggle);
}

} // namespace vettrel
