#pragma once
// The filter tests' field list, and rows as QVariants and as a dataset's
// row store holds them: the two paths a filter reads rows by.
#include "data_access/decimal.h"
#include "data_access/filter/row_filter.h"
#include "data_access/row_store.h"
#include <QDateTime>

using namespace vettrel;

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
