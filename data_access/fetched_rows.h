#pragma once
// The rows a dataset has fetched and the view of them its filter lets
// through: the row store, the cursor reading on while the result is half
// read, the rows deleted meanwhile, and the row identities read alongside.
#include "data_access/cell_preview.h"
#include "data_access/filter/row_filter.h"
#include "data_access/providers/session.h"
#include "data_access/row_store.h"
#include "data_access/statement_trace.h"
#include <memory>
#include <vector>

namespace vettrel {

class RowCursor;

class FetchedRows {
public:
    FetchedRows();
    ~FetchedRows();

    // The result's columns as the session describes them; with a row
    // identity read alongside, the last column is that and no field.
    // `statement` made them, as the engine ran it.
    void describe(QList<ColumnDescription> columns, bool rowIdAlongside, Session::CursorRequest statement);
    // Reads on from `cursor` over `result`, under the open's trace, keeping
    // the rows `filter` passes.
    void startReading(std::shared_ptr<QSqlQuery> result, std::unique_ptr<RowCursor> cursor, StatementTrace trace,
                      RowFilter filter);
    void clear();

    // Up to `limit` more rows (all when negative). A failure is thrown as
    // the engine's; the rows read before it stay.
    void fetch(qsizetype limit, const QString &component);
    // Whether no more rows can be read: the result is read to its end, or
    // reading it failed part-way and the cursor was lost (cutShort()).
    bool exhausted() const { return exhausted_; }
    bool cutShort() const { return cutShort_; }
    // Whether the half-read result keeps other statements of `session`
    // waiting (a server cursor of its own session keeps none).
    bool blocks(const Session &session) const;

    const QList<ColumnDescription> &columns() const { return columns_; }
    // Names the base tables of the columns where the engine numbers them,
    // and marks those the statement's plan cannot place; once per open.
    void resolveBaseTables(const Session &session);
    const RowStore &store() const { return store_; }
    RowStore &store() { return store_; }

    // The rows that pass the filter, in order.
    int visibleCount() const { return int(visible_.size()); }
    int storeRow(int visibleRow) const { return visible_[std::size_t(visibleRow)]; }
    // Null outside the visible rows or fields.
    QVariant value(int visibleRow, int field) const;
    CellPreview preview(int visibleRow, int field, qsizetype maxChars) const;
    QList<QVariant> values(int storeRow) const;

    RowFilter compileFilter(const QString &text) const;
    // Rebuilds the visible rows from the stored ones under `filter`.
    void applyFilter(const RowFilter &filter);

    QVariant rowId(int storeRow) const;
    void setRowId(int storeRow, const QVariant &id);
    // A written row, shown at visible index `at`.
    void insert(int at, const QList<QVariant> &values, const QVariant &rowId);
    // Hides the visible row `at` for good (it was deleted).
    void remove(int at);

private:
    void rowArrived(int storeRow);
    void readDone();

    RowStore store_;
    QList<ColumnDescription> columns_;
    Session::CursorRequest statement_;
    bool resolved_ = false;
    std::vector<int> visible_;
    std::vector<bool> deleted_;
    RowFilter filter_;
    bool withRowIds_ = false;
    std::vector<QVariant> rowIds_;
    std::shared_ptr<QSqlQuery> result_;
    std::unique_ptr<RowCursor> cursor_; // reads result_'s rows until exhausted_
    StatementTrace trace_;              // the open's statement, while its rows come in
    bool exhausted_ = true;
    bool cutShort_ = false; // the engine failed part-way: the rows read are not the whole result
};

} // namespace vettrel
