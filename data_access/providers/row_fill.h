#pragma once
// What a row cursor writes one row of a result through: the typed columns
// of the row store, exact decimals at their column's scale, and the row
// identity read alongside the fields.
#include "data_access/decimal.h"
#include "data_access/providers/session.h"
#include "data_access/row_store.h"
#include <QList>
#include <QVariant>
#include <optional>
#include <vector>

namespace vettrel {

class RowFill {
public:
    // columns: the store's columns as the session described them; rowIds:
    // where the row identity read after the fields goes, nullptr when none
    // is read.
    RowFill(RowStore &store, const QList<ColumnDescription> &columns, std::vector<QVariant> *rowIds)
        : store_(store), columns_(columns), rowIds_(rowIds) {}

    RowStore &store() { return store_; }
    int columnCount() const { return store_.columnCount(); }
    TFieldType type(int column) const { return store_.columnType(column); }
    // Whether the column's cells are read with Session::exactValue.
    bool exactText(int column) const { return columns_[column].exactText; }
    // The decimal places of an exact decimal column; -1: any.
    int scale(int column) const { return columns_[column].scale; }
    // A value of any type; in a decimal column it becomes a Decimal at the
    // column's scale.
    void append(int column, const QVariant &value);
    // A number read as a double into a decimal column, without its text
    // when the double holds the decimal exactly; false (nothing stored)
    // otherwise.
    bool appendExactDecimal(int column, double value);
    // Decimal text into a decimal column straight from its bytes, stored as
    // append() would store its QString; false (nothing stored) for a text
    // append() would keep otherwise, or that it reads another way (an
    // exponent, non-ASCII blanks, more than 18 digits).
    bool appendDecimalText(int column, const char *text, std::size_t size);

    bool readsRowId() const { return rowIds_ != nullptr; }
    void setRowId(const QVariant &id) { rowIds_->push_back(id); }
    void endRow() { store_.endRow(); }

private:
    RowStore &store_;
    const QList<ColumnDescription> &columns_;
    std::vector<QVariant> *rowIds_;
};

// A value as a decimal at `scale` (-1: as it comes); nullopt when it is none.
std::optional<Decimal> decimalOf(const QVariant &value, int scale);

} // namespace vettrel
