#pragma once
// The data grid: shows the rows of its data source's dataset, one column
// per field, with a title row and an indicator column that marks the current
// row and its state. The grid's current row is the dataset's current row;
// every edit goes through the dataset (Edit, Insert, Append, Post, Cancel,
// Delete), so a refused post keeps the row in editing with what was typed.
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QFlags>
#include <QTableView>

#include <functional>

namespace vettrel {

class TDataSource;
class TDBGridModel;
class TDBGridDelegate;

enum class TDBGridOption {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgTabs = 1 << 7,
    dgRowSelect = 1 << 8,
    dgAlwaysShowSelection = 1 << 9,
    dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11,
    dgMultiSelect = 1 << 12,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

class TDBGrid : public QTableView, public TControl {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent);

    TDataSource *DataSource() const;
    void setDataSource(TDataSource *source);

    TDBGridOptions Options() const { return options_; }
    void setOptions(TDBGridOptions options);

    TColor Color() const { return color_; }
    void setColor(TColor color);
    // Font of the title row.
    void setTitleFont(const QFont &font);
    QFont TitleFont() const;

    TDBGridModel *gridModel() const { return model_; }
    // Whether the selected cells are marked now: with the focus, or always
    // under dgAlwaysShowSelection.
    bool showsSelection() const;

    // Width of the indicator column; the widest a column sizes itself to its contents.
    static constexpr int kIndicatorWidth = 11;
    static constexpr int kMaxAutoColumnWidth = 250;

    // From the cell editor: Enter moves to the next cell and posts the row
    // on the last one; Escape cancels the row's changes.
    void enterPressed();
    void cancelRow();

    // Puts the selected cells on the clipboard as tab-separated text (what
    // Ctrl+C and Ctrl+Shift+C do), with a row of column titles first.
    void copyCells(bool withTitles) const;

protected:
    virtual void applyOptions();
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyboardSearch(const QString &) override {}
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class SelectionModel;
    class SelectionStyle;

    // Whether the current row may move to `row` (a model row, adjusted when
    // an untouched new row above it is dropped): posts or drops the row
    // being edited and moves the dataset there.
    bool leaveRowFor(int &row);
    // Commits the editor and posts or drops the row being edited, before
    // the current row moves to `row` (adjusted as for leaveRowFor).
    bool settleRow(int &row);
    // Runs a step of the dataset's that the grid's own current-row moves
    // must not follow; a failure is reported, and false.
    bool throughGate(const std::function<void()> &step);
    // Ctrl+End: the dataset's last row, read to the end first.
    void goToLastRow();
    // Hands an open editor's text to the field; false when the field refuses it.
    bool commitEditor();
    bool postRow();
    void newRow(bool append);
    void deleteRow();
    void followDataSet(int row);
    void leftGrid();
    void fitColumns();

    TDBGridOptions options_;
    TColor color_ = clWindow;
    TDBGridModel *model_;
    TDBGridDelegate *delegate_;
    SelectionModel *selection_;
    bool inGate_ = false;
    int following_ = 0; // above 0: current-cell moves do not move the dataset
    QStringList titles_;
};

} // namespace vettrel
