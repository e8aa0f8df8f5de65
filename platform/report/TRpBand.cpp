/*
 * Keeps a band's items in items_. An item registers itself through adopt when Add creates it and
 * leaves through forget when it is destroyed, so deleting an item is how it leaves the band, and
 * the band's destructor empties the list by deleting from the back.
 */
#include "TRpBand.h"

#include "TRpReport.h"

#include <algorithm>

TRpBand::TRpBand(TRpReport *report, TRpBandKind kind) : QObject(report), report_(report), kind_(kind) {}

TRpBand::~TRpBand()
{
    // Items leave the list as they go; free them while it still exists.
    while (!items_.empty())
        delete items_.back();
    // Once its items are gone, the band leaves its report's list.
    if (report_)
        report_->forget(this);
}

// A band without a report is 0 wide.
double TRpBand::Width() const { return report_ ? report_->Page.PrintableWidth() : 0; }

void TRpBand::adopt(TRpItem *item) { items_.push_back(item); }

void TRpBand::forget(TRpItem *item) { items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end()); }

void TRpBand::Remove(TRpItem *item)
{
    // Items that belong to another band are left alone.
    if (std::find(items_.begin(), items_.end(), item) != items_.end())
        delete item;
}

TRpItem *TRpBand::FindItem(const QString &name) const
{
    // The first item with the name wins, in the order the items were added.
    for (TRpItem *item : items_)
        if (item->objectName() == name)
            return item;
    return nullptr;
}
