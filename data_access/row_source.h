#pragma once
// What a data-aware control reads of a dataset's rows: the rows fetched so
// far that pass the filter, read by index without moving the current row.
#include "data_access/cell_preview.h"
#include <QVariant>

namespace vettrel {

class RowSource {
public:
    virtual int fetchedRowCount() const = 0;
    // Not while another operation works: a grid asks from its timers.
    virtual bool canFetchMore() const = 0;
    virtual void fetchMore() = 0;
    // Null outside the fetched rows; the current row shows its edited values.
    virtual QVariant rowValue(int row, int field) const = 0;
    // rowValue for showing, with a long text cut and a blob as its size.
    virtual CellPreview rowPreview(int row, int field, qsizetype maxChars) const = 0;
    // -1 when there is no current row.
    virtual int currentRow() const = 0;
    // While inserting: the visible index the new row will take (-1 otherwise).
    virtual int insertPosition() const = 0;

protected:
    ~RowSource() = default;
};

} // namespace vettrel
