#pragma once
// The journal ("Журнал"): every statement the components send, as it
// happens. It records from the start and shows only when asked (F12).
#include "data_access/statement_trace.h"
#include <QWidget>

class QTableWidget;

namespace vettrel {

class JournalWindow : public QWidget, public StatementObserver {
    Q_OBJECT
public:
    enum Column { Time, Component, Engine, Catalog, Text, Duration, Rows, Failure, ColumnCount };
    // The oldest entries go beyond this many.
    static constexpr int MaxEntries = 5000;

    explicit JournalWindow(QWidget *parent = nullptr);
    ~JournalWindow() override;

    void statementChanged(const StatementEvent &event) override;
    void toggle();
    // The selected entries as tab-separated lines, the whole texts included.
    QString selectedText() const;
    QTableWidget *table() const { return table_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int rowOf(std::uint64_t id) const;

    QTableWidget *table_;
};

} // namespace vettrel
