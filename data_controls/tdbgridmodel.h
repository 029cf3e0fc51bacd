#pragma once
// The grid's table model over a data source: one column per field, one row
// per fetched row of the bound dataset, plus the row being inserted while the
// dataset inserts. It holds no copy of the data: every cell is read from the
// dataset when the view paints it, and a server cursor fetches its next page
// only when the view reaches the last fetched row.
#include "data_access/tdatasource.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace vettrel {

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What the indicator column shows at a row.
    enum Mark { NoMark = 0, BrowseMark, EditMark, InsertMark };
    // headerData role of the vertical header that gives a row's Mark.
    static constexpr int MarkRole = Qt::UserRole + 1;
    // data role: whether the cell shows a stand-in for its value (a blob's size).
    static constexpr int StandInRole = Qt::UserRole + 2;
    // A cell shows at most this many characters of a text, so that a huge
    // one costs no more to paint than a short one.
    static constexpr qsizetype ShownChars = 2000;
    // What a blob cell shows: "(BLOB, 1 048 576 bytes)".
    static QString blobText(qsizetype bytes);

    explicit TDBGridModel(QObject *parent = nullptr);

    void setDataSource(TDataSource *source);
    TDataSource *dataSource() const { return source_; }
    // The dataset whose rows are shown; null while none are.
    TCustomADODataSet *dataSet() const { return shown_; }

    // The model row of the dataset's current row (-1: none), and back.
    int currentRow() const;
    int dataSetRow(int modelRow) const;
    // The row being inserted (-1: none) and whether anybody typed into it.
    int pendingRow() const { return pending_; }
    bool pendingTouched() const { return touched_; }
    // Moves the row being inserted to where the dataset will put it (an
    // append settles its place only after announcing the insert state).
    void settlePending();

    // What a cell shows, read once: its value, a long text's beginning, or a
    // blob's size.
    CellPreview cellPreview(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Takes the editor's text for the field of the dataset's current row; a
    // value the field refuses throws.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The dataset's current row moved or the model was rebuilt.
    void currentRowMoved(int modelRow);
    // The indicator mark of a row changed (its MarkRole header data).
    void rowMarkChanged(int modelRow);

private:
    void rebind();
    void rebuild();
    void onStateChanged(TDataSetState state);
    void onRowsFetched(int first, int last);
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowChanged(int row);
    void onFieldValueChanged(int field);
    void markChanged();
    void followMarkOnRowsInserted(int first, int last);
    void followMarkOnRowsRemoved(int first, int last);
    // The shown dataset's rows, read through the interface kept for the grid.
    RowSource *shownRows() const { return shown_; }

    QPointer<TDataSource> source_;
    QPointer<TCustomADODataSet> shown_;
    QList<QMetaObject::Connection> watches_;
    QMetaObject::Connection shownGone_;
    int rows_ = 0;
    int columns_ = 0;
    int pending_ = -1;
    bool touched_ = false;
    // The row whose mark was last announced (-1: none): a move repaints that
    // row and the new one only, never the whole indicator column.
    int marked_ = -1;
};

} // namespace vettrel
