#pragma once
// The data grid: a table view with a title row, an indicator column marking
// the current row, and the grid options of the original toolkit as a flag
// set. It is fed by a model that the data layer provides.
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QFlags>
#include <QTableView>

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

    TDBGridOptions Options() const { return options_; }
    void setOptions(TDBGridOptions options);

    TColor Color() const { return color_; }
    void setColor(TColor color);
    // Font of the title row.
    void setTitleFont(const QFont &font);
    QFont TitleFont() const;

    // Width of the indicator column.
    static constexpr int kIndicatorWidth = 11;

protected:
    // Applies the options to the view; extended by grids that edit data.
    virtual void applyOptions();

private:
    TDBGridOptions options_;
    TColor color_ = clWindow;
};
