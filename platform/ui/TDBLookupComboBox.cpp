/*
 * Fills the box from the list source's dataset: each item shows the list field's text and carries
 * the key field's value as item data. Choosing an item moves the list dataset to that record,
 * writes the key to the bound field through the data link, then runs OnClick. Showing the field
 * selects the item whose key matches. Every state change of the list source reloads the items and
 * keeps the chosen key.
 */
#include "TDBLookupComboBox.h"

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent), link_(new TFieldDataLink(this))
{
    link_->ShowField = [this](TField *f) {
        // A null field, meaning unbound or closed, leaves the current choice as it is.
        if (f)
            SetKeyValue(f->Value());
    };
    link_->WriteField = [this](TField *f) { f->SetValue(KeyValue()); };
    connect(this, &QComboBox::activated, this, [this] {
        DispatchEvent(this, [this] {
            moveListTo(currentIndex());
            // The field is written only when one is bound and the edit is allowed; OnClick runs
            // either way.
            if (link_->Field() && link_->BeginEdit()) {
                link_->Modified();
                link_->Flush();
            }
            if (OnClick)
                OnClick(this);
        });
    });
}

void TDBLookupComboBox::SetListSource(TDataSource *list)
{
    // Drops the previous source's connections, so its state changes no longer reload this box.
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    if (list)
        connect(list, &TDataSource::StateChange, this, [this] { Reload(); });
    Reload();
}

void TDBLookupComboBox::Reload()
{
    // The key is saved before clear() and restored at the end, so a reload keeps the choice while
    // that key is still listed.
    const QVariant key = KeyValue();
    const QSignalBlocker quiet(this);
    clear();
    TDataSet *ds = list_ ? list_->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    TField *keyField = ds->FindField(KeyField);
    TField *listField = ds->FindField(ListField);
    if (!keyField || !listField)
        return;
    // Read through the fetched records, fetching the rest of a short list.
    for (int row = 0;; ++row) {
        // The loop ends when no fetched row is left and FetchMore returns false: with 3 rows
        // fetched and no more to fetch, rows 0 to 2 are added.
        if (row >= ds->FetchedCount() && !ds->FetchMore())
            break;
        addItem(listField->TextOf(ds->RecordValue(row, listField->Index())), ds->RecordValue(row, keyField->Index()));
    }
    SetKeyValue(key);
}

QVariant TDBLookupComboBox::KeyValue() const { return currentIndex() < 0 ? QVariant() : currentData(); }

void TDBLookupComboBox::SetKeyValue(const QVariant &key)
{
    const QSignalBlocker quiet(this);
    int found = -1;
    // An invalid key skips the loop, so found stays -1 and no item is shown. Both an equal
    // QVariant and an equal non-empty string match, so key 5 matches item data "5"; with no break,
    // the last match wins.
    for (int i = 0; i < count() && key.isValid(); ++i)
        if (itemData(i) == key || (itemData(i).toString() == key.toString() && !key.toString().isEmpty()))
            found = i;
    setCurrentIndex(found);
    moveListTo(found);
}

void TDBLookupComboBox::moveListTo(int index)
{
    // The list source follows the box: its current record is the one shown.
    TDataSet *ds = list_ ? list_->DataSet() : nullptr;
    // RecNo is 1-based while item indexes start at 0, so item 2 is record 3; the dataset is not
    // moved when it is already on that record.
    if (index >= 0 && ds && ds->Active() && ds->RecNo() != index + 1)
        ds->SetRecNo(index + 1);
}
