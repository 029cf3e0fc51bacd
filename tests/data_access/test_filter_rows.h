#pragma once
// The filter tests' field list, and a row of QVariants seen through both of
// the filter's row interfaces.
#include "data_access/decimal.h"
#include "data_access/filter/row_filter.h"
#include "data_access/row_store.h"

// One field of every kind, two of them text (one with a space in its name).
inline const QList<FilterField> filterTestFields = {
    {"Id", FieldKind::Integer},       {"Name", FieldKind::Text},     {"Full Name", FieldKind::Text},
    {"Price", FieldKind::Decimal},    {"Amount", FieldKind::Real},   {"Paid", FieldKind::Date},
    {"Created", FieldKind::DateTime}, {"At", FieldKind::Time},       {"Active", FieldKind::Boolean},
    {"Photo", FieldKind::Blob},       {"Note", FieldKind::Other},
};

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

// The typed path fed as the row store feeds it: text as UTF-8 bytes, which
// the filter matches on directly where it can, other values as CellRow does.
class Utf8Row : public TypedFilterRow {
public:
    explicit Utf8Row(const QVariantList &values) : values_(values) {}
    FilterCell cell(int field) const override
    {
        const QVariant &v = values_.at(field);
        if (v.typeId() != QMetaType::QString || v.isNull())
            return filterCellOf(v, scratch_);
        bytes_ = v.toString().toUtf8();
        return decoder_.cell(bytes_);
    }

private:
    const QVariantList &values_;
    mutable QString scratch_;
    mutable QByteArray bytes_;
    mutable FilterUtf8Decoder decoder_;
};

// The rows in a row store typed by the fields' kinds, as a dataset holds
// them: values of the column's type in its typed arrays (decimal text as a
// Decimal), the others kept aside.
inline void fillStore(RowStore &store, const QList<QVariantList> &rows, const QList<FilterField> &fields)
{
    QList<ColumnSpec> specs;
    for (const FilterField &f : fields) {
        static const QHash<FieldKind, TFieldType> types = {
            {FieldKind::Integer, ftLargeint}, {FieldKind::Real, ftFloat},       {FieldKind::Decimal, ftBCD},
            {FieldKind::Text, ftWideString},  {FieldKind::Date, ftDate},        {FieldKind::DateTime, ftDateTime},
            {FieldKind::Time, ftTime},        {FieldKind::Boolean, ftBoolean},  {FieldKind::Blob, ftBlob},
        };
        specs.append({f.name, types.value(f.kind, ftWideString), f.kind == FieldKind::Other});
    }
    store.reset(specs);
    for (const QVariantList &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            QVariant v = row[c];
            if (fields[c].kind == FieldKind::Decimal && v.typeId() == QMetaType::QString)
                if (const auto d = Decimal::fromString(v.toString()))
                    v = QVariant::fromValue(*d);
            store.append(c, v);
        }
        store.endRow();
    }
}
