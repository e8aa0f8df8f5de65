#pragma once

#include "TDataSet.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QStringList>
#include <QVector>

class TField;

// The rows a dataset has fetched, as a Qt table model. Rows come in batches as a
// view scrolls towards the end (never all at open), and the view's current row
// and the dataset's current record are kept in step both ways.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { ValueRole = Qt::UserRole + 1 }; // the raw field value

    explicit TDataSetModel(QObject *parent = nullptr);

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet);

    // One model column per name, in order (an empty or unknown name gives an
    // empty column). Until set, every field of the dataset is a column.
    QStringList FieldNames() const { return fieldNames_; }
    void SetFieldNames(const QStringList &names);
    bool ShowsAllFields() const { return allFields_; }
    TField *FieldOf(int column) const; // nullptr while closed or unbound

    // Reads every remaining row now and keeps doing so after each reopen
    // (a footer count needs the whole result).
    bool FetchAllRows() const { return fetchAllRows_; }
    void SetFetchAllRows(bool all);

    // Keeps this selection model's current row on the dataset's current record
    // and moves the record when the user moves the row.
    void FollowCurrent(QItemSelectionModel *selection);
    int CurrentColumn() const { return currentColumn_; }
    void SetCurrentColumn(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void rebuild();
    void resolveFields();
    void fetchRemaining();
    void appendFetched();
    void onRecordsChange();
    void onValuesChange();
    void onViewRowChanged(const QModelIndex &current);
    void showCurrentRecord();

    QPointer<TDataSet> dataSet_;
    QMetaObject::Connection records_, data_, state_, destroyed_;
    QStringList fieldNames_;
    bool allFields_ = true;
    QVector<int> fieldIndex_; // dataset field per column; -1 unbound
    int rows_ = 0;
    bool fetchAllRows_ = false;
    bool fetching_ = false;   // our own batch request is running
    bool rebuilding_ = false; // a reset is running; its row count is taken at the end
    bool syncing_ = false;    // moving one side to the other
    QPointer<QItemSelectionModel> selection_;
    int currentColumn_ = 0;
};
