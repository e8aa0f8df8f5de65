/*
 * Relays a dataset's changes to data-aware controls. Both DataChange and RecordsChange of the
 * dataset become this source's DataChange. Each relay calls the matching On callback before
 * emitting. Edit lets a control ask for edit mode.
 */
#include "TDataSource.h"

void TDataSource::SetDataSet(TDataSet *ds)
{
    // Old connections go first, so the source never relays two datasets; disconnecting an empty
    // connection does nothing.
    disconnect(data_);
    disconnect(state_);
    disconnect(records_);
    dataSet_ = ds;
    if (!ds)
        return;
    auto dataChanged = [this] {
        if (OnDataChange)
            OnDataChange(this);
        emit DataChange();
    };
    data_ = connect(ds, &TDataSet::DataChange, this, dataChanged);
    records_ = connect(ds, &TDataSet::RecordsChange, this, dataChanged);
    state_ = connect(ds, &TDataSet::StateChange, this, [this] {
        if (OnStateChange)
            OnStateChange(this);
        emit StateChange();
    });
}

// True when the dataset is already in edit or insert mode or was put into edit mode; false when
// there is none, it is closed or AutoEdit is off.
bool TDataSource::Edit()
{
    if (!dataSet_ || !dataSet_->Active())
        return false;
    if (dataSet_->State() == TDataSetState::dsEdit || dataSet_->State() == TDataSetState::dsInsert)
        return true;
    if (!AutoEdit)
        return false;
    dataSet_->Edit();
    return true;
}
