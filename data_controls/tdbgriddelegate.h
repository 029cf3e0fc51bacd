#pragma once
// Draws and edits the grid's cells: values as text (exact decimals as
// written, dates as year-month-day), numbers to the right, NULL as a grey
// italic "(NULL)" so it never looks like an empty text, a blob as its size
// in the same grey; Enter and Escape in the editor go to the grid, which
// posts or cancels the row.
#include <QStyledItemDelegate>

namespace vettrel {

class TDBGrid;

class TDBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDBGridDelegate(TDBGrid *grid);

    static QString nullText() { return QStringLiteral("(NULL)"); }

    // The longest text the line editor takes: past it, each key and each
    // paint would lay out the whole line again and the window would freeze.
    static constexpr qsizetype MaxEditedChars = 100'000;

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // A cell of one line is drawn with one text layout; anything else as the style draws it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Why a cell cannot be edited in place (empty: it can): a blob is no
    // text, and a text past MaxEditedChars would freeze the editor.
    QString editRefusal(const QModelIndex &index) const;
    // A plain line edit for every type, without a length limit of its own:
    // the field parses the text.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Reports a value the field refuses; commitFailed() tells the grid.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool commitFailed() const { return commitFailed_; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    // A NULL or a stand-in: grey italic.
    void greyOut(QStyleOptionViewItem *option) const;

    TDBGrid *grid_;
    mutable QFont plainFont_, italicFont_;
    mutable QPalette plainPalette_, greyPalette_;
    mutable bool greyMade_ = false;
    mutable bool commitFailed_ = false;
};

} // namespace vettrel
