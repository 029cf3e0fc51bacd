#pragma once
// Draws and edits the grid's cells: values as text (exact decimals as
// written, dates as year-month-day), numbers to the right, NULL as a grey
// italic "(NULL)" so it never looks like an empty text; Enter and Escape in
// the editor go to the grid, which posts or cancels the row.
#include <QStyledItemDelegate>

class TDBGrid;

class TDBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDBGridDelegate(TDBGrid *grid);

    static QString nullText() { return QStringLiteral("(NULL)"); }

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // A plain line edit for every type: the field parses the text.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Reports a value the field refuses; commitFailed() tells the grid.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool commitFailed() const { return commitFailed_; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    TDBGrid *grid_;
    mutable bool commitFailed_ = false;
};
