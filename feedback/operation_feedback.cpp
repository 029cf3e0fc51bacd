#include "feedback/operation_feedback.h"
#include "feedback/journal_window.h"
#include "feedback/operation_gate.h"
#include "feedback/progress_window.h"
#include <QApplication>
#include <QShortcut>

namespace vettrel {

OperationFeedback::OperationFeedback(QWidget *window)
    : QObject(window), progress_(new ProgressWindow(window)), gate_(new OperationGate(window, progress_))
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
    const bool wasIdle = running_.isEmpty();
    if (event.phase == StatementEvent::Running)
        running_.insert(event.id);
    else
        running_.remove(event.id);
    if (wasIdle && !running_.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        sincePump_.start();
        gate_->engage();
    } else if (!wasIdle && running_.isEmpty()) {
        QApplication::restoreOverrideCursor();
        progress_->reset();
        gate_->release();
    }
}

bool OperationFeedback::statementWorking(const StatementEvent &event)
{
    if (sincePump_.isValid() && sincePump_.elapsed() < PumpEveryMs)
        return progress_->cancelPressed();
    sincePump_.start();
    if (event.elapsedMs >= ShowAfterMs || progress_->isVisible()) {
        progress_->showProgress(event);
        // From here on as inside any modal dialog: the gate takes the main
        // window's input away, its timers and painting go on, and no
        // handler starts (fireFromQt).
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // Nothing runs but the paints the program itself asked for: no
        // tick, no posted event, no deferred delete, no input.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    return progress_->cancelPressed();
}

void installFeedback(QWidget *mainWindow)
{
    auto *feedback = new OperationFeedback(mainWindow);
    auto *journal = new JournalWindow(mainWindow);
    ProgressWindow *progress = feedback->progressWindow();
    QObject::connect(progress, &ProgressWindow::journalRequested, journal, &JournalWindow::open);
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), mainWindow);
    QObject::connect(f12, &QShortcut::activated, journal, &JournalWindow::toggle);
}

} // namespace vettrel
