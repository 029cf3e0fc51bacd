/*
 * Maps a dataset's fetched rows to a Qt table and slips one extra row into that mapping while the
 * dataset inserts. Signals of the data source reach the handlers, which change the row count
 * between Qt's begin and end calls; larger changes, such as another dataset or reloaded rows, go
 * through a full reset. pending_ is the extra row's place and rows_ counts that row too, so the
 * handlers can compare rows_ with the fetched count to tell a posted row from a dropped one.
 * marked_ trails the current row for the indicator column.
 */
#include "data_controls/tdbgridmodel.h"

#include "controls/event_guard.h"
#include "data_access/tdatasource.h"

namespace vettrel {

TDBGridModel::TDBGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The announced mark stays on its row while rows come and go around it.
    connect(this, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { followMarkOnRowsInserted(first, last); });
    connect(this, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { followMarkOnRowsRemoved(first, last); });
    connect(this, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                // Qt gives the target in the numbering before the move. Rows 2 to 3 moved before
                // row 6 land at 4: a mark on 3 becomes 5, and a mark on 5 falls to 3 and stays
                // there.
                const int count = last - first + 1;
                const int landed = to > last ? to - count : to; // the first moved row's new place
                if (marked_ >= first && marked_ <= last) {
                    marked_ = landed + (marked_ - first);
                    return;
                }
                followMarkOnRowsRemoved(first, last);
                followMarkOnRowsInserted(landed, landed + count - 1);
            });
}

void TDBGridModel::setDataSource(TDataSource *source)
{
    if (source == source_)
        return;
    source_ = source;
    rebind();
}

void TDBGridModel::rebind()
{
    for (const auto &c : std::as_const(watches_))
        disconnect(c);
    watches_.clear();
    if (TDataSource *s = source_) {
        using S = TDataSource;
        // Also serves the source's destruction: a QPointer is already null when destroyed is
        // emitted, so the rebuild finds no source and shows no rows.
        const auto whole = [this] { rebuild(); };
        watches_ << connect(s, &S::dataSetChanged, this, whole) << connect(s, &S::enabledChanged, this, whole)
                 << connect(s, &S::activeChanged, this, whole) << connect(s, &S::fieldsChanged, this, whole)
                 << connect(s, &S::rowsReloaded, this, whole) << connect(s, &QObject::destroyed, this, whole)
                 << connect(s, &S::stateChanged, this, &TDBGridModel::onStateChanged)
                 << connect(s, &S::rowsFetched, this, &TDBGridModel::onRowsFetched)
                 << connect(s, &S::rowInserted, this, &TDBGridModel::onRowInserted)
                 << connect(s, &S::rowRemoved, this, &TDBGridModel::onRowRemoved)
                 << connect(s, &S::rowChanged, this, &TDBGridModel::onRowChanged)
                 << connect(s, &S::fieldValueChanged, this, &TDBGridModel::onFieldValueChanged)
                 << connect(s, &S::currentRowChanged, this, [this] {
                        markChanged();
                        emit currentRowMoved(currentRow());
                    });
    }
    rebuild();
}

void TDBGridModel::rebuild()
{
    // The counters are read anew only between the begin and end of the reset, so that a view never
    // sees old and new ones mixed.
    beginResetModel();
    TDataSource *s = source_;
    shown_ = s && s->showsRows() ? s->DataSet() : nullptr;
    disconnect(shownGone_);
    if (shown_) // a dataset destroyed under the data source takes its rows along
        shownGone_ = connect(shown_, &QObject::destroyed, this, [this] { rebuild(); });
    columns_ = shown_ ? shown_->FieldCount() : 0;
    // The dataset may already be inserting when it is bound, so the new row is looked for here
    // too. With 10 fetched rows and an insert, rows_ becomes 11.
    pending_ = shown_ ? shownRows()->insertPosition() : -1;
    touched_ = false;
    rows_ = shown_ ? shownRows()->fetchedRowCount() + (pending_ >= 0 ? 1 : 0) : 0;
    // Set without rowMarkChanged, since the reset has the views draw everything again.
    marked_ = currentRow();
    endResetModel();
    emit currentRowMoved(currentRow());
}

int TDBGridModel::currentRow() const
{
    if (!shown_)
        return -1;
    if (pending_ >= 0)
        return pending_;
    return shownRows()->currentRow();
}

int TDBGridModel::dataSetRow(int modelRow) const
{
    // With the new row at 3, model row 2 is dataset row 2, model row 3 gives -1 and model row 4 is
    // dataset row 3.
    if (pending_ < 0 || modelRow < pending_)
        return modelRow;
    return modelRow == pending_ ? -1 : modelRow - 1;
}

int TDBGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }
int TDBGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columns_; }

QString TDBGridModel::blobText(qsizetype bytes)
{
    QString digits = QString::number(bytes);
    // Spaces go in from the right: 1048576 is split at 4 and then at 1, giving "1 048 576".
    // Stopping at 0 keeps a leading space off 123456.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u' ');
    return QStringLiteral("(BLOB, %1 байт)").arg(digits);
}

CellPreview TDBGridModel::cellPreview(const QModelIndex &index) const
{
    const int row = index.row();
    // The new row is not among the fetched rows yet, so its cells come from the current field
    // values; the rows below it stand one lower in the dataset than in the model.
    if (pending_ >= 0 && row >= pending_) {
        if (row == pending_)
            return CellPreview::of(shown_->Fields(index.column()).Value(), ShownChars);
        return shownRows()->rowPreview(row - 1, index.column(), ShownChars);
    }
    return shownRows()->rowPreview(row, index.column(), ShownChars);
}

QVariant TDBGridModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole || role == StandInRole) {
        CellPreview p = cellPreview(index);
        if (role == StandInRole)
            return p.blobBytes >= 0;
        if (p.blobBytes >= 0)
            return blobText(p.blobBytes);
        return p.cut ? QVariant(p.value.toString() + u'\u2026') : std::move(p.value);
    }
    // Editing reads the whole value, not the preview: an editor filled with a text cut at
    // ShownChars would write the cut text back.
    if (role != Qt::EditRole)
        return {};
    const int row = index.row();
    if (pending_ >= 0 && row >= pending_) {
        if (row == pending_)
            return shown_->Fields(index.column()).Value();
        return shownRows()->rowValue(row - 1, index.column());
    }
    return shownRows()->rowValue(row, index.column());
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!shown_)
        return {};
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < columns_)
            return shown_->Fields(section).FieldName();
        return {};
    }
    if (role != MarkRole)
        return {};
    if (section != currentRow())
        return int(NoMark);
    switch (shown_->State()) {
    case dsEdit: return int(EditMark);
    case dsInsert: return int(InsertMark);
    default: return int(BrowseMark);
    }
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TDBGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The fields hold the values of the dataset's current row, so a text meant for another row
    // must not reach them.
    if (!shown_ || role != Qt::EditRole || index.row() != currentRow())
        return false;
    TField &field = shown_->Fields(index.column());
    const QString text = value.toString();
    // An editor closed without a change leaves the cell as it was (a null stays null).
    if (text == fieldText(field.Value()))
        return true;
    // The model does not start editing itself; a changed text is turned down unless the dataset is
    // already editing or inserting.
    if (shown_->State() != dsEdit && shown_->State() != dsInsert)
        return false;
    field.setAsString(text);
    return true;
}

bool TDBGridModel::canFetchMore(const QModelIndex &parent) const
{
    // No fetching under a pending insert: the new row's place must stay put.
    return !parent.isValid() && shown_ && pending_ < 0 && shownRows()->canFetchMore();
}

void TDBGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The view calls this, and an exception must not pass through Qt's code. No rows are added
    // here: that is left to onRowsFetched.
    try {
        shownRows()->fetchMore();
    } catch (...) {
        reportFailure(std::current_exception());
    }
}

void TDBGridModel::onStateChanged(TDataSetState state)
{
    if (!shown_ || state == dsInactive || !source_->showsRows()) {
        rebuild();
        return;
    }
    if (state == dsInsert) {
        const int at = shownRows()->insertPosition();
        beginInsertRows({}, at, at);
        pending_ = at;
        touched_ = false;
        ++rows_;
        endInsertRows();
        // The place may still change after this signal, so it is checked again from the event
        // loop. If the insert is over by then, settlePending returns at once.
        QMetaObject::invokeMethod(this, &TDBGridModel::settlePending, Qt::QueuedConnection);
    } else if (pending_ >= 0) {
        const int at = pending_;
        // rows_ still counts the new row. After 10 fetched rows it is 11: a post brings the
        // fetched count to 11 and the row stays, while a cancel leaves 10 and the row is removed.
        if (shownRows()->fetchedRowCount() == rows_) { // posted: the row is one of the dataset's now
            pending_ = -1;
            emit dataChanged(index(at, 0), index(at, columns_ - 1));
        } else {
            beginRemoveRows({}, at, at);
            pending_ = -1;
            --rows_;
            endRemoveRows();
        }
    }
    markChanged();
    emit currentRowMoved(currentRow());
}

void TDBGridModel::settlePending()
{
    if (!shown_ || pending_ < 0)
        return;
    const int to = shownRows()->insertPosition();
    if (to < 0 || to == pending_)
        return;
    // Qt wants the row to insert before, counted before the move: going from 2 to 5 needs 6, going
    // from 5 to 2 needs 2.
    beginMoveRows({}, pending_, pending_, {}, to > pending_ ? to + 1 : to);
    pending_ = to;
    endMoveRows();
    emit currentRowMoved(pending_);
}

void TDBGridModel::onRowsFetched(int first, int last)
{
    if (!shown_)
        return;
    int at = first;
    if (pending_ >= 0) {
        // Rows streamed in under an append go before it; under an insert, after it.
        const int moved = shownRows()->insertPosition();
        if (moved != pending_)
            pending_ = moved;
        else
            at = first + 1;
    }
    beginInsertRows({}, at, at + last - first);
    rows_ += last - first + 1;
    endInsertRows();
}

void TDBGridModel::onRowInserted(int row)
{
    // When the counts already agree, the row has been shown as the pending one, and adding it
    // again would count it twice.
    if (!shown_ || rows_ == shownRows()->fetchedRowCount() + (pending_ >= 0 ? 1 : 0))
        return; // the posted insert, already shown
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
}

void TDBGridModel::onRowRemoved(int row)
{
    if (!shown_ || row < 0 || row >= rows_)
        return;
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
}

void TDBGridModel::onRowChanged(int row)
{
    // Without columns the last index would be at column -1, which is not valid.
    if (!shown_ || row < 0 || row >= rows_ || columns_ == 0)
        return;
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

void TDBGridModel::onFieldValueChanged(int field)
{
    if (!shown_)
        return;
    // Any announced field change during an insert sets the flag, wherever the value comes from.
    if (shown_->State() == dsInsert)
        touched_ = true;
    const int row = currentRow();
    if (row >= 0 && field >= 0 && field < columns_)
        emit dataChanged(index(row, field), index(row, field));
}

void TDBGridModel::markChanged()
{
    // The old and the new row apart, so that a move costs two rows at any
    // distance. Not headerDataChanged: on it the view lays out its scroll
    // bars again and repaints the whole window on every move.
    const int now = currentRow();
    // When only the state changes, the old and new row are the same, and the row is announced
    // once, below.
    if (marked_ >= 0 && marked_ < rows_ && marked_ != now)
        emit rowMarkChanged(marked_);
    if (now >= 0 && now < rows_)
        emit rowMarkChanged(now);
    marked_ = now;
}

void TDBGridModel::followMarkOnRowsInserted(int first, int last)
{
    // Rows put in at the marked row itself push it down: with the mark at 4, inserting rows 4 to 5
    // moves it to 6.
    if (marked_ >= first)
        marked_ += last - first + 1;
}

void TDBGridModel::followMarkOnRowsRemoved(int first, int last)
{
    // With the mark at 7, removing rows 2 to 4 moves it to 4.
    if (marked_ > last)
        marked_ -= last - first + 1;
    else if (marked_ >= first)
        marked_ = -1; // its row is gone, and the header repaints around the gap
}

} // namespace vettrel
