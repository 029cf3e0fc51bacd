/*
 * Reconnects a set of signal-to-signal forwards each time a dataset is bound, so controls connect
 * once and hear whichever dataset is behind.
 */
#include "data_access/tdatasource.h"

namespace vettrel {

// Binding the dataset already bound detaches and attaches again, so the grid
// shows it afresh; the data source's other setters compare first.
void TDataSource::setDataSet(TCustomADODataSet *dataSet)
{
    // Cut first, or a dataset no longer bound would still be heard through this object.
    for (const auto &c : std::as_const(forwards_))
        QObject::disconnect(c);
    forwards_.clear();
    dataSet_ = dataSet;
    if (dataSet) {
        using D = TCustomADODataSet;
        forwards_ << connect(dataSet, &D::activeChanged, this, &TDataSource::activeChanged)
                  << connect(dataSet, &D::stateChanged, this, &TDataSource::stateChanged)
                  << connect(dataSet, &D::currentRowChanged, this, &TDataSource::currentRowChanged)
                  << connect(dataSet, &D::fieldsChanged, this, &TDataSource::fieldsChanged)
                  << connect(dataSet, &D::rowsReloaded, this, &TDataSource::rowsReloaded)
                  << connect(dataSet, &D::rowsFetched, this, &TDataSource::rowsFetched)
                  << connect(dataSet, &D::rowChanged, this, &TDataSource::rowChanged)
                  << connect(dataSet, &D::fieldValueChanged, this, &TDataSource::fieldValueChanged)
                  << connect(dataSet, &D::rowInserted, this, &TDataSource::rowInserted)
                  << connect(dataSet, &D::rowRemoved, this, &TDataSource::rowRemoved);
    }
    // Sent last, with pointer and forwards in place, and for nullptr too. An already open dataset
    // sends no activeChanged on being bound, so listeners have to reread its state here.
    emit dataSetChanged();
}

void TDataSource::setEnabled(bool on)
{
    // Equal values send no signal.
    if (on == enabled_)
        return;
    enabled_ = on;
    emit enabledChanged(on);
}

void TDataSource::setAutoEdit(bool on)
{
    if (on == autoEdit_)
        return;
    autoEdit_ = on;
    emit autoEditChanged(on);
}

} // namespace vettrel
