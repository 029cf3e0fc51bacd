/*
 * Keeps a non-owning pointer to one dataset and two switches, and repeats the dataset's signals
 * under the same names. Controls need to know only this object, so setDataSet() can swap the
 * dataset without their reconnecting.
 */
#pragma once
// Hands one dataset to data-aware controls, and passes its notifications on.
#include "data_access/tcustomadodataset.h"
#include <QObject>
#include <QPointer>

namespace vettrel {

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr) : QObject(parent) {}

    QString Name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }

    TCustomADODataSet *DataSet() const { return dataSet_; }
    void setDataSet(TCustomADODataSet *dataSet);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool AutoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on);

    // Whether a control bound here shows rows now.
    bool showsRows() const { return enabled_ && dataSet_ && dataSet_->Active(); }

signals:
    void dataSetChanged();
    void enabledChanged(bool enabled);
    void autoEditChanged(bool autoEdit);
    // The bound dataset's notifications.
    void activeChanged(bool active);
    void stateChanged(TDataSetState state);
    void currentRowChanged(int row);
    void fieldsChanged();
    void rowsReloaded();
    void rowsFetched(int first, int last);
    void rowChanged(int row);
    void fieldValueChanged(int field);
    void rowInserted(int row);
    void rowRemoved(int row);

private:
    // Turns null by itself when the dataset is destroyed, which showsRows() relies on; no
    // dataSetChanged is sent then.
    QPointer<TCustomADODataSet> dataSet_;
    // Handles of the forwards, kept so that the next binding can cut exactly these.
    QList<QMetaObject::Connection> forwards_;
    bool enabled_ = true;
    bool autoEdit_ = true;
};

} // namespace vettrel
