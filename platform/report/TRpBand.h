#pragma once

#include "TRpItems.h"

#include <QColor>
#include <QObject>
#include <vector>

class TRpReport;

// A horizontal strip of a page: header and footer on every page, the column
// header under the header, the detail once per record. It is as wide as the
// page between its margins; items print in the order they were added.
class TRpBand : public QObject {
    Q_OBJECT
public:
    TRpBand(TRpReport *report, TRpBandKind kind);
    ~TRpBand() override;

    TRpReport *Report() const { return report_; }
    TRpBandKind Kind() const { return kind_; }

    double Height = 10; // millimetres; a growing memo makes the printed band taller
    bool Visible = true;
    QColor Color; // background; invalid: none
    bool FrameTop = false, FrameBottom = false;
    double FrameWidth = 0.75; // points
    TRpNotifyEvent BeforePrint;

    int HeightPx() const { return Rp::MmToPx(Height); }
    void SetHeightPx(int px) { Height = Rp::PxToMm(px); }
    double Width() const; // the report's printable width
    int WidthPx() const { return Rp::MmToPx(Width()); }

    // A new item on top of the others, in the report's font.
    template <class T>
    T *Add(const QString &name = {})
    {
        auto *item = new T(this);
        item->setObjectName(name);
        adopt(item);
        return item;
    }
    void Remove(TRpItem *item); // frees it
    const std::vector<TRpItem *> &Items() const { return items_; }
    TRpItem *FindItem(const QString &name) const;

private:
    friend class TRpItem;
    void adopt(TRpItem *item);
    void forget(TRpItem *item);

    TRpReport *report_;
    TRpBandKind kind_;
    std::vector<TRpItem *> items_;
};
