#pragma once
// While an operation of the data layer runs and its progress window shows,
// the progress window behaves as a modal dialog: only it (and a window
// marked usableDuringOperation, or a modal dialog opened on the way) takes
// input. It is not a Qt modal window, because Qt drops a window manager's
// close of a window a modal one blocks: here closing the main window during
// an operation cancels the operation, and the window closes once it ended.
#include <QObject>
#include <QPointer>

class QWidget;

namespace vettrel {

class OperationGate : public QObject {
    Q_OBJECT
public:
    // The property that lets a window take input during an operation.
    static constexpr const char *UsableDuringOperation = "usableDuringOperation";

    OperationGate(QWidget *mainWindow, QWidget *progressWindow);

    // Installed on the application while an operation runs.
    void engage();
    // Taken off once none runs; closes the main window if it was closed meanwhile.
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool takesInput(const QWidget *window) const;

    QWidget *mainWindow_;
    QWidget *progressWindow_;
    bool engaged_ = false;
    bool closeAsked_ = false;
};

} // namespace vettrel
