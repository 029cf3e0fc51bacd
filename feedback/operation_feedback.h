#pragma once
// What the user sees while the components work: the wait cursor during
// every traced operation and, once one lasts longer than ShowAfterMs, the
// progress window whose Cancel asks the engine to stop. Nothing runs on
// another thread here: the engines call in from their wait loops
// (StatementTrace::pulse), the one place the window's thread waits in.
// Until the progress window shows, only paints run there; once it shows,
// the window's events run as inside a modal dialog (OperationGate).
#include "data_access/statement_trace.h"
#include <QElapsedTimer>
#include <QObject>
#include <QSet>

class QWidget;

namespace vettrel {

class OperationGate;
class ProgressWindow;

class OperationFeedback : public QObject, public StatementObserver {
    Q_OBJECT
public:
    static constexpr int ShowAfterMs = 500;
    // How often events are let through while an operation works.
    static constexpr int PumpEveryMs = 25;

    explicit OperationFeedback(QWidget *window);
    ~OperationFeedback() override;

    void statementChanged(const StatementEvent &event) override;
    bool statementWorking(const StatementEvent &event) override;
    ProgressWindow *progressWindow() const { return progress_; }

private:
    QSet<std::uint64_t> running_;
    ProgressWindow *progress_;
    OperationGate *gate_;
    QElapsedTimer sincePump_;
};

// The journal and the operation feedback for the main window; F12 there
// opens and closes the journal.
void installFeedback(QWidget *mainWindow);

} // namespace vettrel
