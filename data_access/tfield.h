#pragma once
// One column of an open dataset, read and written at its current row.
#include "data_access/tfieldtype.h"
#include <QString>
#include <QVariant>

namespace vettrel {

class TCustomADODataSet;

class TField {
public:
    TField(TCustomADODataSet *dataSet, int index) : dataSet_(dataSet), index_(index) {}

    int Index() const { return index_; }
    QString FieldName() const;
    TFieldType DataType() const;

    // The current row's value; while editing, the value being edited.
    QVariant Value() const;
    bool IsNull() const { return Value().isNull(); }
    QString AsString() const;

    // Only in editing or inserting; AsString converts to the field's type.
    void setValue(const QVariant &value);
    void setAsString(const QString &text);

private:
    TCustomADODataSet *dataSet_;
    int index_;
};

// The text of a field value as a grid or AsString shows it.
QString fieldText(const QVariant &value);

} // namespace vettrel
