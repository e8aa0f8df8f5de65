/*
 * Keeps a grid's rows in step with a data source and works out its footer totals. SetDataSource
 * connects the source's data-change and state-change signals, and its destruction, to
 * followSource. followSource hands the source's current dataset to the model, but only when it
 * differs from the one the model already reads. The summary owns its footer items, and adding one
 * makes the model fetch every row. An item's value is read from the model's row count while the
 * dataset is open, then turned into text with the item's format.
 */
#include "TcxGridDataController.h"

#include "TDataSource.h"
#include "FormatFloat.h"
#include "cxGridUtils.h"

TcxGridDBTableSummaryItem *TcxDataSummary::AddFooterItem(TcxSummaryKind kind, const QString &format,
                                                         TcxGridDBColumn *column)
{
    auto item = std::make_unique<TcxGridDBTableSummaryItem>();
    item->Kind = kind;
    item->Format = format;
    item->Column = column;
    footer_.push_back(std::move(item));
    // A total over every record needs every record.
    controller_->Model()->SetFetchAllRows(true);
    return footer_.back().get();
}

QVariant TcxDataSummary::FooterSummaryValue(int i) const
{
    const TcxGridDBTableSummaryItem *item = FooterSummaryItems(i);
    TDataSet *ds = controller_->DataSet();
    // A missing or closed dataset gives an invalid value, which FooterSummaryText turns into an
    // empty string.
    if (!ds || !ds->Active())
        return {};
    switch (item->Kind) {
    case TcxSummaryKind::skCount:
        // Fetching of all rows is switched on by AddFooterItem, so the model's row count covers
        // every record.
        return controller_->Model()->rowCount();
    // skNone, and any other kind, has no value.
    default:
        return {};
    }
}

QString TcxDataSummary::FooterSummaryText(int i) const
{
    const QVariant v = FooterSummaryValue(i);
    if (!v.isValid())
        return {};
    return FormatFloat(FooterSummaryItems(i)->Format, v.toDouble());
}

TcxGridDataController::TcxGridDataController(QObject *owner)
    : QObject(owner), model_(new TDataSetModel(this)), summary_(this)
{
}

void TcxGridDataController::SetDataSource(TDataSource *source)
{
    // Drops the previous source's connections so that a replaced source no longer drives this
    // controller.
    disconnect(sourceData_);
    disconnect(sourceState_);
    source_ = source;
    if (source) {
        // The source relays its dataset's signals; a dataset assigned to the
        // source later shows up here first.
        sourceData_ = connect(source, &TDataSource::DataChange, this, &TcxGridDataController::followSource);
        sourceState_ = connect(source, &TDataSource::StateChange, this, &TcxGridDataController::followSource);
        connect(source, &QObject::destroyed, this, &TcxGridDataController::followSource);
    }
    // Runs once straight away so the model picks up whatever dataset the source already has, or
    // none.
    followSource();
}

TDataSet *TcxGridDataController::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

void TcxGridDataController::followSource()
{
    TDataSet *ds = DataSet();
    // Resetting only on a real change keeps ordinary data and state signals from reloading the
    // model.
    if (model_->DataSet() != ds)
        model_->SetDataSet(ds);
}
