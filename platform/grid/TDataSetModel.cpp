/*
 * Presents a dataset's fetched rows as a flat Qt table and keeps it in step with the dataset
 * through its signals. Structural changes go through rebuild, which resets the model. Batches
 * fetched on the model's own request go through appendFetched, which only inserts rows at the end.
 * Value changes repaint every row. The fetching_, rebuilding_ and syncing_ flags tell the signal
 * handlers which of these is under way, so that the model's own actions do not loop back into it.
 * A followed selection model and the dataset's RecNo are moved towards each other, with row r
 * matching record r + 1.
 */
#include "TDataSetModel.h"

#include "TApplication.h"
#include "TField.h"

TDataSetModel::TDataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetDataSet(TDataSet *dataSet)
{
    if (dataSet_ == dataSet)
        return;
    // The old dataset's four connections are dropped first, so its signals no longer reach this
    // model.
    disconnect(records_);
    disconnect(data_);
    disconnect(state_);
    disconnect(destroyed_);
    dataSet_ = dataSet;
    if (dataSet) {
        records_ = connect(dataSet, &TDataSet::RecordsChange, this, &TDataSetModel::onRecordsChange);
        data_ = connect(dataSet, &TDataSet::DataChange, this, &TDataSetModel::onValuesChange);
        state_ = connect(dataSet, &TDataSet::StateChange, this, &TDataSetModel::onValuesChange);
        // A dataset freed under us leaves an empty model behind.
        destroyed_ = connect(dataSet, &QObject::destroyed, this, &TDataSetModel::rebuild);
    }
    // rebuild also runs for a null dataset, which leaves an empty model.
    rebuild();
}

void TDataSetModel::SetFieldNames(const QStringList &names)
{
    // Setting an equal list still rebuilds when every field is shown, because the column rule
    // changes from all fields to the named ones.
    if (!allFields_ && names == fieldNames_)
        return;
    allFields_ = false;
    fieldNames_ = names;
    rebuild();
}

void TDataSetModel::SetFetchAllRows(bool all)
{
    fetchAllRows_ = all;
    // A closed dataset is not read now; the rebuild after it opens reads everything while
    // fetchAllRows_ is set.
    if (all && dataSet_ && dataSet_->Active() && !dataSet_->AllFetched()) {
        fetchRemaining();
        // This is a no-op when the RecordsChange signals during the fetch have already appended
        // the rows.
        appendFetched();
    }
}

void TDataSetModel::resolveFields()
{
    fieldIndex_.clear();
    if (!dataSet_ || !dataSet_->Active())
        return;
    if (allFields_) {
        for (int i = 0; i < dataSet_->FieldCount(); ++i)
            fieldIndex_.append(i);
        return;
    }
    for (const QString &name : fieldNames_) {
        // An empty name gives -1 without a lookup, so the column stays empty.
        TField *f = name.isEmpty() ? nullptr : dataSet_->FindField(name);
        fieldIndex_.append(f ? f->Index() : -1);
    }
}

void TDataSetModel::fetchRemaining()
{
    fetching_ = true;
    DispatchEvent(this, [this] {
        // The loop checks dataSet_ on each pass because the QPointer becomes null if the dataset
        // is destroyed in the middle of the loop.
        while (dataSet_ && dataSet_->FetchMore()) {
        }
    });
    fetching_ = false;
}

// Rows the dataset fetched on our request are new rows at the end.
void TDataSetModel::appendFetched()
{
    const int fetched = dataSet_ && dataSet_->Active() ? dataSet_->FetchedCount() : 0;
    if (fetched <= rows_)
        return;
    // With 100 rows shown and 150 fetched, rows 100 to 149 are inserted; rows are never removed
    // here.
    beginInsertRows({}, rows_, fetched - 1);
    rows_ = fetched;
    endInsertRows();
}

void TDataSetModel::rebuild()
{
    // While this is set, onRecordsChange ignores the signals raised by the fetch inside the reset,
    // because the row count is read once at the end.
    rebuilding_ = true;
    beginResetModel();
    if (fetchAllRows_ && dataSet_ && dataSet_->Active())
        fetchRemaining();
    resolveFields();
    rows_ = dataSet_ && dataSet_->Active() ? dataSet_->FetchedCount() : 0;
    if (columnCount() == 0)
        rows_ = 0; // no columns, no rows
    endResetModel();
    rebuilding_ = false;
    // This runs after endResetModel so that the view already has the rows the selection will point
    // at.
    showCurrentRecord();
}

void TDataSetModel::onRecordsChange()
{
    if (rebuilding_)
        return;
    if (fetching_) {
        appendFetched();
        return;
    }
    // Opened, closed, posted, deleted, or fetched by the dataset's own
    // navigation: rows may have moved anywhere.
    rebuild();
}

void TDataSetModel::onValuesChange()
{
    if (rows_ > 0 && !fieldIndex_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(fieldIndex_.size()) - 1));
    showCurrentRecord();
}

TField *TDataSetModel::FieldOf(int column) const
{
    if (!dataSet_ || !dataSet_->Active() || column < 0 || column >= fieldIndex_.size())
        return nullptr;
    const int f = fieldIndex_[column];
    // The field index is checked again because the dataset's field count may have changed since
    // resolveFields ran.
    return f < 0 || f >= dataSet_->FieldCount() ? nullptr : dataSet_->Fields(f);
}

int TDataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return allFields_ ? int(fieldIndex_.size()) : int(fieldNames_.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_)
        return {};
    TField *field = FieldOf(index.column());
    if (!field)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return field->TextOf(dataSet_->RecordValue(index.row(), field->Index()));
    case Qt::EditRole:
    case ValueRole:
        return dataSet_->RecordValue(index.row(), field->Index());
    case Qt::TextAlignmentRole: {
        const bool number = field->DataType() == TFieldType::ftFloat || field->DataType() == TFieldType::ftInteger;
        // A plain int: a type registered from a library that is unloaded later
        // would leave Qt's type registry pointing into the unloaded code.
        return int(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (TField *f = FieldOf(section))
        return f->DisplayLabel;
    // An unbound column is still labelled with its name; in all-fields mode with no names, it has
    // no label.
    return section < fieldNames_.size() ? QVariant(fieldNames_[section]) : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    // Cells are never editable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && dataSet_ && dataSet_->Active() && !dataSet_->AllFetched();
}

void TDataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    fetching_ = true;
    // Each call reads one batch; the view calls this as it scrolls towards the end.
    DispatchEvent(this, [this] { dataSet_->FetchMore(); });
    fetching_ = false;
    appendFetched();
}

void TDataSetModel::FollowCurrent(QItemSelectionModel *selection)
{
    if (selection_)
        disconnect(selection_, nullptr, this, nullptr);
    selection_ = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onViewRowChanged(current); });
    connect(selection, &QItemSelectionModel::currentColumnChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            currentColumn_ = current.column();
    });
    showCurrentRecord();
}

void TDataSetModel::SetCurrentColumn(int column)
{
    currentColumn_ = column;
    if (!selection_)
        return;
    const QModelIndex current = selection_->currentIndex();
    if (current.isValid() && current.column() != column && column >= 0 && column < columnCount()) {
        syncing_ = true;
        // syncing_ keeps the resulting change signal from moving the dataset again.
        selection_->setCurrentIndex(index(current.row(), column),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        syncing_ = false;
    }
}

void TDataSetModel::onViewRowChanged(const QModelIndex &current)
{
    if (syncing_ || !current.isValid() || !dataSet_ || !dataSet_->Active())
        return;
    if (current.column() >= 0)
        currentColumn_ = current.column();
    // RecNo counts from 1, so view row 0 is record 1.
    const int wanted = current.row() + 1;
    if (dataSet_->RecNo() != wanted) {
        syncing_ = true;
        // Leaving a record posts its pending edit, which may fail.
        DispatchEvent(this, [this, wanted] { dataSet_->SetRecNo(wanted); });
        syncing_ = false;
    }
    showCurrentRecord(); // back to the record the dataset stayed on, if it refused
}

void TDataSetModel::showCurrentRecord()
{
    if (syncing_ || !selection_ || !dataSet_ || !dataSet_->Active())
        return;
    const int row = dataSet_->RecNo() - 1;
    // A record that is not fetched yet, or a RecNo of 0, leaves the view as it is.
    if (row < 0 || row >= rows_)
        return;
    const QModelIndex current = selection_->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // Falls back to column 0 when the remembered column is out of range.
    const int column = currentColumn_ >= 0 && currentColumn_ < columnCount() ? currentColumn_ : 0;
    syncing_ = true;
    selection_->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
}
