#pragma once

#include "TDataSet.h"

#include <QObject>
#include <QPointer>
#include <functional>

// Links data-aware controls to a dataset and relays its changes.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *owner = nullptr) : QObject(owner) {}

    bool AutoEdit = true;
    std::function<void(TDataSource *)> OnDataChange;
    std::function<void(TDataSource *)> OnStateChange;

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *ds);
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : TDataSetState::dsInactive; }

    // A control about to change a value: puts the dataset in edit mode when allowed.
    bool Edit();

signals:
    void DataChange();
    void StateChange();

private:
    QPointer<TDataSet> dataSet_;
    QMetaObject::Connection data_, state_, records_;
};
