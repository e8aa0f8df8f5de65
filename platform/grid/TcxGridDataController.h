#pragma once

#include "TDataSetModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class TDataSet;
#include "TDataSource.h"
class TcxGridDBColumn;
class TcxGridDataController;

enum class TcxSummaryKind { skNone, skCount };

// A footer total under a column, e.g. the record count with the format
// "Total:,0".
struct TcxGridDBTableSummaryItem {
    TcxSummaryKind Kind = TcxSummaryKind::skCount;
    QString Format;
    TcxGridDBColumn *Column = nullptr;
};

class TcxDataSummary {
public:
    explicit TcxDataSummary(TcxGridDataController *controller) : controller_(controller) {}

    // FooterSummaryItems
    TcxGridDBTableSummaryItem *AddFooterItem(TcxSummaryKind kind, const QString &format, TcxGridDBColumn *column);
    int FooterItemCount() const { return int(footer_.size()); }
    TcxGridDBTableSummaryItem *FooterSummaryItems(int i) const { return footer_.at(i).get(); }

    // The item's value over every record (null while the dataset is closed) and
    // its text through the item's format.
    QVariant FooterSummaryValue(int i) const;
    QString FooterSummaryText(int i) const;

private:
    TcxGridDataController *controller_;
    std::vector<std::unique_ptr<TcxGridDBTableSummaryItem>> footer_;
};

// Where a view's rows come from: the dataset of its data source, read through a
// model that fetches in batches. A data source whose dataset is set or changed
// later is followed.
class TcxGridDataController : public QObject {
    Q_OBJECT
public:
    explicit TcxGridDataController(QObject *owner = nullptr);

    TDataSource *DataSource() const { return source_; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const; // the data source's dataset, or nullptr

    TDataSetModel *Model() const { return model_; }
    TcxDataSummary &Summary() { return summary_; }
    const TcxDataSummary &Summary() const { return summary_; }

private:
    void followSource();

    QPointer<TDataSource> source_;
    QMetaObject::Connection sourceData_, sourceState_;
    TDataSetModel *model_;
    TcxDataSummary summary_;
};
