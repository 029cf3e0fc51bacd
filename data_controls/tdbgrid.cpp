/*
 * Keeps two current rows in step: the view's current cell and the dataset's record. A user's move
 * passes through SelectionModel to leaveRowFor(), which commits the open editor, posts or drops
 * the row and then moves the dataset; a move of the dataset comes back through followDataSet().
 * The counter following_ marks moves that mirror the dataset, and inGate_ marks dataset calls made
 * while a user's action is in hand, so neither side answers its own echo. A failed post or move is
 * reported and turned into a refused step.
 */
#include "data_controls/tdbgrid.h"

#include "controls/event_guard.h"
#include "controls/message_dialogs.h"
#include "data_controls/tab_separated.h"
#include "data_controls/tdbgriddelegate.h"
#include "data_controls/tdbgridindicator.h"
#include "data_controls/tdbgridmodel.h"
#include "controls/tfont.h"
#include "data_access/tdatasource.h"
#include "data_access/errors.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>

#include <algorithm>
#include <functional>

namespace vettrel {

// Every move of the current cell asks the grid first, whether it comes from
// a key, a click, Tab or the view itself; a refused move changes nothing.
class TDBGrid::SelectionModel : public QItemSelectionModel {
public:
    SelectionModel(QAbstractItemModel *model, TDBGrid *grid) : QItemSelectionModel(model, grid), grid_(grid) {}

    void setCurrentIndex(const QModelIndex &index, SelectionFlags command) override
    {
        // Set again by each move and read by the select() that follows it: on a click the view
        // first sets the current cell, then selects.
        diverted_ = false;
        QModelIndex target = index;
        const QModelIndex from = currentIndex();
        // The grid is asked only when the row changes; moving along the columns of one row leaves
        // the record where it is. With following_ raised, the move mirrors the dataset and must
        // not be sent back to it.
        if (grid_->following_ == 0 && index.isValid() && (!from.isValid() || from.row() != index.row())) {
            int row = index.row();
            if (!grid_->leaveRowFor(row)) {
                diverted_ = true;
                return;
            }
            // The row comes back changed when leaving dropped an untouched new row above the
            // target: with the new row at 3, a move to 5 must land on 4.
            if (row != index.row()) {
                target = model()->index(row, index.column());
                diverted_ = true;
            }
        }
        QItemSelectionModel::setCurrentIndex(target, command);
    }
    void select(const QModelIndex &index, SelectionFlags command) override
    {
        QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        // A click whose move was refused or shifted selects the cell that is current.
        if (diverted_ && !selection.isEmpty())
            QItemSelectionModel::select(QItemSelection(currentIndex(), currentIndex()), command);
        else
            QItemSelectionModel::select(selection, command);
    }

private:
    TDBGrid *grid_;
    bool diverted_ = false;
};

// The view fills a selected cell's background before the delegate paints it;
// without dgAlwaysShowSelection that fill, too, waits for the focus.
class TDBGrid::SelectionStyle : public QProxyStyle {
public:
    // QWidget::setStyle() does not take ownership, so the grid is made the parent and deletes the
    // style.
    explicit SelectionStyle(TDBGrid *grid) : grid_(grid) { setParent(grid); }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_PanelItemViewRow && widget == grid_ && (option->state & State_Selected)
            && !grid_->showsSelection()) {
            if (const auto *cell = qstyleoption_cast<const QStyleOptionViewItem *>(option)) {
                // The option belongs to the caller and is const, so the selected state is cleared
                // in a copy.
                QStyleOptionViewItem plain(*cell);
                plain.state &= ~State_Selected;
                QProxyStyle::drawPrimitive(element, &plain, painter, widget);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    QPointer<TDBGrid> grid_;
};

namespace {
constexpr TDBGridOptions kDefaultOptions = TDBGridOption::dgEditing | TDBGridOption::dgTitles
    | TDBGridOption::dgIndicator | TDBGridOption::dgColumnResize | TDBGridOption::dgColLines
    | TDBGridOption::dgRowLines | TDBGridOption::dgTabs | TDBGridOption::dgConfirmDelete;

bool inserting(const TCustomADODataSet *ds) { return ds && ds->State() == dsInsert; }
bool editing(const TCustomADODataSet *ds) { return ds && (ds->State() == dsEdit || ds->State() == dsInsert); }
}

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent), TControl(this), model_(new TDBGridModel(this)), delegate_(new TDBGridDelegate(this))
{
    setVerticalHeader(new TDBGridIndicator(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(kIndicatorWidth);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegate(delegate_);
    setStyle(new SelectionStyle(this));
    // While rows come and go the view moves its current cell by itself; the
    // dataset's own move follows afterwards. Connected before the view's slots.
    using M = QAbstractItemModel;
    // A counter rather than a flag, because these changes and followDataSet() can overlap; each
    // "about to" signal must be matched by its finishing signal, or the gate would stay open for
    // good.
    const auto hush = [this] { ++following_; };
    const auto speak = [this] { --following_; };
    connect(model_, &M::rowsAboutToBeRemoved, this, hush);
    connect(model_, &M::rowsAboutToBeInserted, this, hush);
    connect(model_, &M::rowsAboutToBeMoved, this, hush);
    connect(model_, &M::modelAboutToBeReset, this, hush);
    connect(model_, &M::rowsRemoved, this, speak);
    connect(model_, &M::rowsInserted, this, speak);
    connect(model_, &M::rowsMoved, this, speak);
    connect(model_, &M::modelReset, this, speak);
    // The selection model must work on the model the view already has, so this comes before
    // setSelectionModel().
    setModel(model_);
    selection_ = new SelectionModel(model_, this);
    // setModel() made a standard selection model, and replacing it does not delete it. It is
    // deleted once the view has let go of it.
    QItemSelectionModel *standard = selectionModel();
    setSelectionModel(selection_);
    delete standard;
    setOptions(kDefaultOptions);
    connect(model_, &TDBGridModel::currentRowMoved, this, &TDBGrid::followDataSet);
    connect(model_, &QAbstractItemModel::modelReset, this, &TDBGrid::fitColumns);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
        // Only a move to another control of this window leaves the grid; a
        // message box or another window does not.
        if (inside(old) && now && !inside(now) && now->window() == window())
            leftGrid();
    });
}

TDataSource *TDBGrid::DataSource() const { return model_->dataSource(); }

void TDBGrid::setDataSource(TDataSource *source) { model_->setDataSource(source); }

void TDBGrid::setOptions(TDBGridOptions options)
{
    options_ = options;
    applyOptions();
}

void TDBGrid::applyOptions()
{
    using O = TDBGridOption;
    horizontalHeader()->setVisible(options_.testFlag(O::dgTitles));
    verticalHeader()->setVisible(options_.testFlag(O::dgIndicator));
    const bool resize = options_.testFlag(O::dgColumnResize);
    horizontalHeader()->setSectionResizeMode(resize ? QHeaderView::Interactive : QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(resize);
    // Qt draws the lines between cells both ways or not at all.
    setShowGrid(options_.testFlag(O::dgColLines) || options_.testFlag(O::dgRowLines));
    setTabKeyNavigation(options_.testFlag(O::dgTabs));
    setSelectionBehavior(options_.testFlag(O::dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode(options_.testFlag(O::dgMultiSelect) ? ExtendedSelection : SingleSelection);
    // dgEditing is tested first, so without it dgAlwaysShowEditor has no effect.
    if (!options_.testFlag(O::dgEditing))
        setEditTriggers(NoEditTriggers);
    else if (options_.testFlag(O::dgAlwaysShowEditor))
        setEditTriggers(AllEditTriggers);
    else
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    viewport()->update();
}

bool TDBGrid::showsSelection() const
{
    return options_.testFlag(TDBGridOption::dgAlwaysShowSelection) || hasFocus();
}

void TDBGrid::setColor(TColor color)
{
    color_ = color;
    setBaseColor(this, color);
}

void TDBGrid::setTitleFont(const QFont &font) { horizontalHeader()->setFont(font); }

QFont TDBGrid::TitleFont() const { return horizontalHeader()->font(); }

// ---- the current row

void TDBGrid::followDataSet(int row)
{
    // Inside the gate the grid itself is moving the dataset, and the move in hand sets the current
    // cell afterwards. Following here would move the view halfway through.
    if (inGate_)
        return;
    const QModelIndex now = currentIndex();
    // The user's column is kept when the row changes; without a current cell the first column is
    // taken.
    const int column = now.isValid() ? now.column() : 0;
    // Raised so that SelectionModel lets this move through without asking leaveRowFor().
    ++following_;
    if (row < 0 || model_->columnCount() == 0)
        selection_->clearCurrentIndex();
    else if (!now.isValid() || now.row() != row)
        selection_->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
    --following_;
    if (currentIndex().isValid())
        scrollTo(currentIndex());
    verticalHeader()->viewport()->update();
}

// Writes an open editor's value without closing the editor. True also when there is nothing to
// write; false means that the delegate could not store the value, and callers then stop before
// posting or moving.
bool TDBGrid::commitEditor()
{
    if (state() != EditingState)
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    delegate_->setModelData(editor, model_, currentIndex());
    return !delegate_->commitFailed();
}

// Runs a dataset step with followDataSet() held off. An exception is shown to the user and becomes
// false, which callers take as a refusal; inGate_ is cleared on both ways out, since a flag left
// set would stop the grid from following the dataset.
bool TDBGrid::throughGate(const std::function<void()> &step)
{
    inGate_ = true;
    try {
        step();
    } catch (...) {
        inGate_ = false;
        reportFailure(std::current_exception());
        return false;
    }
    inGate_ = false;
    return true;
}

// Finishes the current row before it is left, and corrects the target for a row that vanishes. The
// editor is committed first, because its value belongs to what is posted and can decide whether a
// new row counts as touched.
bool TDBGrid::settleRow(int &row)
{
    TCustomADODataSet *ds = model_->dataSet();
    return commitEditor() && throughGate([&] {
        if (inserting(ds) && !model_->pendingTouched()) {
            // A new row nobody typed into is dropped when the user moves off it.
            const int pending = model_->pendingRow();
            // The pending position is read before Cancel(), which ends the insert. A target below
            // it moves up by one: with the new row at 2, target 5 becomes 4 and target 1 stays.
            ds->Cancel();
            if (row > pending)
                --row;
        } else if (editing(ds)) {
            ds->Post();
        }
    });
}

// Settles the old row, then moves the dataset. On false the selection model keeps the current
// cell, so a row that cannot be posted is not left. Without a dataset a move is free.
bool TDBGrid::leaveRowFor(int &row)
{
    TCustomADODataSet *ds = model_->dataSet();
    if (!ds)
        return true;
    const bool left = settleRow(row) && throughGate([&] {
        const int target = model_->dataSetRow(row);
        // Record numbers count from 1 and rows from 0, so row 4 is record 5. A negative target has
        // no record to go to, and the dataset stays put.
        if (target >= 0)
            ds->setRecNo(target + 1);
    });
    if (left)
        verticalHeader()->viewport()->update();
    return left;
}

void TDBGrid::goToLastRow()
{
    // settleRow() may adjust this row, but the result is not needed: Last() finds the end by
    // itself.
    int row = model_->rowCount() - 1;
    if (!settleRow(row))
        return;
    // The dataset reads to the end under the progress window; the grid
    // follows its move when the rows are in.
    try {
        // Called outside throughGate(), because with inGate_ set followDataSet() would ignore the
        // very move it is meant to follow.
        model_->dataSet()->Last();
    } catch (...) {
        reportFailure(std::current_exception());
    }
}

// ---- editing

bool TDBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    TCustomADODataSet *ds = model_->dataSet();
    // An editor opens only in the dataset's current row, since its value goes into the record
    // being edited.
    if (!options_.testFlag(TDBGridOption::dgEditing) || !ds || !index.isValid() || index.row() != model_->currentRow())
        return false;
    // Triggers that the options leave off go to the view here, before the dataset is touched;
    // otherwise a plain click could put it into editing.
    if (!(editTriggers() & trigger))
        return QTableView::edit(index, trigger, event);
    // Merely arriving at a cell, as with dgAlwaysShowEditor, opens an editor only if the dataset
    // is already editing; it does not start an edit.
    if (!editing(ds) && (trigger == CurrentChanged || !DataSource()->AutoEdit()))
        return false; // the grid starts an edit of its own only while AutoEdit is on
    // Refused before the dataset starts editing: nothing changes.
    if (const QString why = delegate_->editRefusal(index); !why.isEmpty()) {
        // A refusal on arrival is silent, or moving across read-only cells would raise a message
        // at each one.
        if (trigger != CurrentChanged)
            reportFailure(std::make_exception_ptr(EDatabaseError(why)));
        return false;
    }
    if (!editing(ds)) {
        try {
            // The dataset must be editing before the editor opens; if it refuses, no editor
            // appears.
            ds->Edit();
        } catch (...) {
            reportFailure(std::current_exception());
            return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

// Posts while staying on the row. True when nothing was being edited; after a failure the error
// has been shown and the caller gets false.
bool TDBGrid::postRow()
{
    if (!commitEditor())
        return false;
    TCustomADODataSet *ds = model_->dataSet();
    if (!editing(ds))
        return true;
    try {
        ds->Post();
    } catch (...) {
        reportFailure(std::current_exception());
        return false;
    }
    return true;
}

void TDBGrid::enterPressed()
{
    const QModelIndex now = currentIndex();
    if (!now.isValid())
        return;
    // Enter moves right and posts at the end: with 4 columns it goes from column 2 to 3, and on 3
    // it posts the row.
    if (now.column() + 1 < model_->columnCount())
        setCurrentIndex(model_->index(now.row(), now.column() + 1));
    else
        postRow();
}

void TDBGrid::cancelRow()
{
    if (TCustomADODataSet *ds = model_->dataSet(); editing(ds))
        ds->Cancel();
}

void TDBGrid::newRow(bool append)
{
    TCustomADODataSet *ds = model_->dataSet();
    if (!options_.testFlag(TDBGridOption::dgEditing) || !ds || !commitEditor())
        return;
    const bool started = throughGate([&] {
        // An untouched new row is dropped first, so pressing Insert repeatedly does not pile up
        // empty rows.
        if (inserting(ds) && !model_->pendingTouched())
            ds->Cancel();
        if (append)
            ds->Append();
        else
            ds->Insert();
    });
    if (!started)
        return;
    // Signals raised inside the gate were ignored by followDataSet(), so the grid is brought to
    // the new row explicitly.
    model_->settlePending();
    followDataSet(model_->currentRow());
}

void TDBGrid::deleteRow()
{
    TCustomADODataSet *ds = model_->dataSet();
    // An empty dataset has nothing to delete, except while a new row is being inserted.
    if (!options_.testFlag(TDBGridOption::dgEditing) || !ds || (ds->IsEmpty() && !inserting(ds)))
        return;
    if (options_.testFlag(TDBGridOption::dgConfirmDelete)
        && MessageDlg(QStringLiteral("Удалить запись?"), TMsgDlgType::mtConfirmation,
                      {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != TMsgDlgBtn::mbOK)
        return;
    try {
        ds->Delete();
    } catch (...) {
        reportFailure(std::current_exception());
    }
}

void TDBGrid::leftGrid()
{
    TCustomADODataSet *ds = model_->dataSet();
    // Without changes in progress, leaving the grid does nothing. An edited row, or a new one with
    // input, is posted below; if that fails, the error is shown but the focus has already moved.
    if (!editing(ds))
        return;
    if (inserting(ds) && !model_->pendingTouched()) {
        // An untouched new row stays pending unless the grid cancels on exit.
        if (options_.testFlag(TDBGridOption::dgCancelOnExit))
            ds->Cancel();
        return;
    }
    postRow();
}

// ---- copying

void TDBGrid::copyCells(bool withTitles) const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The rows and the columns that hold a selected cell, the columns in the
    // order they are shown (the user may have moved them); where those cross
    // outside the selection the cell stays empty. A NULL is an empty cell,
    // as in a spreadsheet.
    QList<int> lines, columns;
    for (const QModelIndex &i : selected) {
        if (!lines.contains(i.row()))
            lines << i.row();
        if (!columns.contains(i.column()))
            columns << i.column();
    }
    std::sort(lines.begin(), lines.end());
    const QHeaderView *header = horizontalHeader();
    // Sorted by position on screen, while the values stay model columns, as index() and
    // headerData() expect.
    std::sort(columns.begin(), columns.end(), [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); });
    QList<QStringList> rows;
    if (withTitles) {
        QStringList titles;
        for (int c : columns)
            titles << model_->headerData(c, Qt::Horizontal).toString();
        rows << titles;
    }
    for (int r : lines) {
        QStringList cells;
        for (int c : columns) {
            const QModelIndex index = model_->index(r, c);
            const QVariant value = index.data(Qt::DisplayRole);
            // With cells (0,0) and (1,1) selected the result is two rows of two, and the other two
            // corners are blank.
            cells << (selectionModel()->isSelected(index) && !value.isNull() ? delegate_->displayText(value, locale()) : QString());
        }
        rows << cells;
    }
    QGuiApplication::clipboard()->setText(tabSeparated(rows));
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is removed so that keypad keys pass the tests for no modifier or for
    // Ctrl alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    TCustomADODataSet *ds = model_->dataSet();
    // Ctrl+C copies the selected cells, Ctrl+Shift+C with their column titles.
    if (event->matches(QKeySequence::Copy) || (event->key() == Qt::Key_C && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        copyCells(mods.testFlag(Qt::ShiftModifier));
        return;
    }
    switch (event->key()) {
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            newRow(false);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier) {
            deleteRow();
            return;
        }
        break;
    // While more rows can be fetched, the last row loaded is not the end, and Down goes on to the
    // view. An empty grid gets its first row the same way.
    case Qt::Key_Down:
        // Down on the last row appends one, unless that row is itself new and empty.
        if (mods == Qt::NoModifier && ds && model_->rowCount() > 0 && model_->currentRow() == model_->rowCount() - 1
            && !model_->canFetchMore({})) {
            if (!(inserting(ds) && !model_->pendingTouched()))
                newRow(true);
            return;
        }
        if (mods == Qt::NoModifier && ds && model_->rowCount() == 0) {
            newRow(true);
            return;
        }
        break;
    case Qt::Key_End:
        // The view's last row is the last one fetched so far; while the
        // result's end is not known the dataset reads on to it (or says why not).
        if (mods == Qt::ControlModifier && ds && ds->Active() && ds->RecordCount() < 0) {
            goToLastRow();
            return;
        }
        break;
    // Escape is handled here whether or not a row is being edited; it does not reach the view.
    case Qt::Key_Escape:
        cancelRow();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        enterPressed();
        return;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // showsSelection() depends on the focus, so selected cells have to be repainted when it comes
    // or goes.
    viewport()->update();
}

void TDBGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void TDBGrid::fitColumns()
{
    QStringList titles;
    for (int c = 0; c < model_->columnCount(); ++c)
        titles << model_->headerData(c, Qt::Horizontal).toString();
    // A reset that brings the same titles keeps the widths, including those the user has dragged;
    // a different set of columns is measured afresh.
    if (titles == titles_)
        return;
    titles_ = titles;
    for (int c = 0; c < model_->columnCount(); ++c) {
        resizeColumnToContents(c);
        // One long value must not push the other columns out of sight, so the automatic width is
        // capped; the user can still drag it wider where resizing is on.
        if (columnWidth(c) > kMaxAutoColumnWidth)
            setColumnWidth(c, kMaxAutoColumnWidth);
    }
}

} // namespace vettrel
