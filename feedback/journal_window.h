#pragma once
// The journal ("Журнал"): every statement the program sends, as it
// happens, with who sent it, what for and the values bound to it, and the
// transaction the user began, while it lasts. It records from the start and
// shows only when asked (F12, or the progress window's button), beside the
// main window.
#include "data_access/statement_trace.h"
#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace vettrel {

class JournalWindow : public QWidget, public StatementObserver {
    Q_OBJECT
public:
    enum Column { Time, Component, Purpose, Engine, Catalog, Text, Values, Duration, Rows, Failure, ColumnCount };
    // The oldest entries go beyond this many.
    static constexpr int MaxEntries = 5000;

    explicit JournalWindow(QWidget *parent = nullptr);
    ~JournalWindow() override;

    void statementChanged(const StatementEvent &event) override;
    void transactionChanged(const TransactionEvent &event) override;
    void toggle();
    // Shows it (beside the main window the first time) and brings it up.
    void open();
    // The selected entries as tab-separated rows, the whole texts included:
    // a cell holding a line break, a tab or a quote is quoted as
    // spreadsheets read it, so an entry stays one row when pasted.
    QString selectedText() const;
    // Made on first use (a statement, or the window shown): the main window's
    // first paint does not wait for a table it does not show.
    QTableWidget *table();
    // The switch that hides the program's own statements.
    QCheckBox *textsOnlySwitch() const { return textsOnly_; }
    QLabel *transactionLabel() const { return transaction_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int rowOf(std::uint64_t id) const;
    void applySwitch();
    void showTransactions();
    void placeBesideMainWindow();

    QTableWidget *table_ = nullptr;
    QCheckBox *textsOnly_;
    QLabel *transaction_;
    QHash<quintptr, TransactionEvent> transactions_;
    bool placed_ = false;
};

} // namespace vettrel
