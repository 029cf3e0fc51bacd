#pragma once
// The small window, modal to the operation, shown while an operation lasts:
// what runs, for how long, how many rows have come, Cancel, and the journal.
#include "data_access/statement_trace.h"
#include <QDialog>

class QLabel;
class QPushButton;

namespace vettrel {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);
    void showProgress(const StatementEvent &event);
    bool cancelPressed() const { return cancelPressed_; }
    void reset();
    QPushButton *cancelButton() const { return cancel_; }
    QPushButton *journalButton() const { return journal_; }

signals:
    // The journal asked for while the operation runs.
    void journalRequested();

protected:
    void reject() override; // Esc and the close box cancel too

private:
    QLabel *component_;
    QLabel *text_;
    QLabel *elapsed_;
    QLabel *rows_;
    QPushButton *cancel_;
    QPushButton *journal_;
    bool cancelPressed_ = false;
};

} // namespace vettrel
