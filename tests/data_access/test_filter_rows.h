#pragma once
// A row of QVariants seen through both of the filter's row interfaces.
#include "data_access/filter/filter.h"

class VariantRow : public FilterRow {
public:
    explicit VariantRow(const QVariantList &values) : values_(values) {}
    QVariant value(int field) const override { return values_.at(field); }

private:
    const QVariantList &values_;
};

// The typed path fed the way a row store would: one cell at a time.
class CellRow : public TypedFilterRow {
public:
    explicit CellRow(const QVariantList &values) : values_(values) {}
    FilterCell cell(int field) const override { return filterCellOf(values_.at(field), scratch_); }

private:
    const QVariantList &values_;
    mutable QString scratch_;
};
