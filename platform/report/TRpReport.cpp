/*
 * Turns a banded report into prepared pages and hands them to a preview, a printer, a PDF file or
 * a listening viewer. Prepare runs the report's BeforePrint, opens or keeps the dataset through
 * DataSetPosition, and drives a Paginator: StartPage, one PrintDetail per detail band per record,
 * EndPage, then ResolveDeferred. Paginator lays each band out with layOut, where items print in
 * band coordinates, and moves the result onto the current page with place. It tracks a vertical
 * cursor, y_, against limit_, the lowest point details may reach above the page footers. Each
 * output method calls Prepare again, so every print is a fresh layout.
 */
#include "TRpReport.h"

#include "RpDevices.h"
#include "TDataSet.h"
#include "TRpPreview.h"

#include <algorithm>
#include <optional>

namespace {

// A band laid out: its drawing in band coordinates and its height.
struct LaidOutBand {
    std::vector<TRpDrawCommand> commands;
    // Starts as the band's designed height; layOut raises it to the bottom of any stretching memo.
    double height = 0;
};

// The upper edge of a command: for a line, the smaller of its two y values, since a line may run
// either way; otherwise the rectangle's top.
double topOf(const TRpDrawCommand &c)
{
    return c.kind == TRpDrawCommand::Line ? std::min(c.line.y1(), c.line.y2()) : c.rect.top();
}

double bottomOf(const TRpDrawCommand &c)
{
    return c.kind == TRpDrawCommand::Line ? std::max(c.line.y1(), c.line.y2()) : c.rect.bottom();
}

// Moves both geometries, whichever one the command's kind uses, so callers need not check the
// kind.
void shift(TRpDrawCommand &c, double dx, double dy)
{
    c.rect.translate(dx, dy);
    c.line.translate(dx, dy);
}

// Lays a report out page by page: headers and column headers at the top of
// every page, details one after the other, footers at the bottom.
class Paginator {
public:
    // The print time is taken once, so every page of a run carries the same moment; page stays 0
    // until StartPage numbers the first page.
    Paginator(TRpReport &report, TRpPreparedReport &out) : report_(report), out_(out)
    {
        context_.printed = QDateTime::currentDateTime();
        context_.page = 0;
    }

    void StartPage()
    {
        const TRpPageSetup &page = report_.Page;
        out_.Pages.push_back(TRpPreparedPage{QSizeF(page.PageWidth(), page.PageHeight()), {}});
        // Page numbers are 1-based: after the first push PageCount is 1.
        context_.page = out_.PageCount();
        y_ = page.MarginTop;
        // Space for visible page footers is reserved at their designed heights so details stop
        // above them; e.g. a 297 mm page, a 10 mm bottom margin and one 15 mm footer give limit_
        // 272.
        double footers = 0;
        for (TRpBand *band : report_.Bands())
            if (band->Kind() == TRpBandKind::bkPageFooter && band->Visible)
                footers += band->Height;
        limit_ = page.PageHeight() - page.MarginBottom - footers;
        // All page headers come first, then all column headers, each group in band order, stacked
        // down from the top margin.
        for (TRpBandKind kind : {TRpBandKind::bkPageHeader, TRpBandKind::bkColumnHeader})
            for (TRpBand *band : report_.Bands())
                if (band->Kind() == kind)
                    if (auto laid = layOut(band)) {
                        place(*band, laid->commands, y_, laid->height);
                        y_ += laid->height;
                    }
    }

    void EndPage()
    {
        // Footers are laid out first to learn their total height, because they are stacked from
        // the bottom margin upward; e.g. two 8 mm footers on a 297 mm page with a 10 mm margin
        // start at 271.
        std::vector<std::pair<TRpBand *, LaidOutBand>> footers;
        double height = 0;
        for (TRpBand *band : report_.Bands())
            if (band->Kind() == TRpBandKind::bkPageFooter)
                if (auto laid = layOut(band)) {
                    height += laid->height;
                    footers.emplace_back(band, std::move(*laid));
                }
        double top = report_.Page.PageHeight() - report_.Page.MarginBottom - height;
        for (auto &[band, laid] : footers) {
            place(*band, laid.commands, top, laid.height);
            top += laid.height;
        }
    }

    // A detail band for the current record; it goes to the next page when it
    // does not fit, and a band taller than a whole page is cut between the
    // lines of its memos.
    void PrintDetail(TRpBand *band)
    {
        auto laid = layOut(band);
        if (!laid)
            return;
        std::vector<TRpDrawCommand> rest = std::move(laid->commands);
        double height = laid->height;
        // A band that does not fit moves to a fresh page, except when it is the first detail on
        // the page: a new page would give it no more room, so it is split below instead.
        if (y_ + height > limit_ + 1e-6 && detailsOnPage_ > 0) {
            EndPage();
            StartPage();
            detailsOnPage_ = 0;
        }
        // Each pass fills what is left of the page and carries the remainder over. E.g. limit_
        // 277, y_ 250 and height 60 leave room 27; a breakable command spanning 20..30 pulls the
        // cut to 20, so the upper 20 mm go here and the remaining 40 mm, shifted up by 20, go to
        // the next page.
        while (y_ + height > limit_ + 1e-6) {
            const double room = limit_ - y_;
            double cut = room;
            // The cut moves up to the top of any breakable command it would slice, so such a
            // command is kept whole on the next page.
            for (const TRpDrawCommand &c : rest)
                if (c.breakable && topOf(c) < cut && bottomOf(c) > cut + 1e-6)
                    cut = std::min(cut, topOf(c));
            if (cut <= 1e-6)
                cut = room; // nothing to break at: the part is cut at the page's end
            std::vector<TRpDrawCommand> part, next;
            for (TRpDrawCommand &c : rest) {
                // Commands starting above the cut stay on this page whole, even if they reach past
                // it; the rest are moved into the next part's coordinates.
                if (topOf(c) < cut - 1e-6) {
                    part.push_back(std::move(c));
                } else {
                    shift(c, 0, -cut);
                    next.push_back(std::move(c));
                }
            }
            place(*band, part, y_, cut);
            rest = std::move(next);
            height -= cut;
            EndPage();
            StartPage();
        }
        place(*band, rest, y_, height);
        y_ += height;
        // Counted only once the band is fully placed; the count decides whether the next
        // overflowing detail first moves to a new page.
        ++detailsOnPage_;
    }

    void ResolveDeferred()
    {
        for (TRpPreparedPage &page : out_.Pages)
            for (TRpDrawCommand &c : page.commands)
                if (c.deferred) {
                    // Deferred commands are completed with the total page count, which is known
                    // only after the last page has ended; each is then cleared so it runs once.
                    c.deferred(c, out_.PageCount());
                    c.deferred = nullptr;
                }
    }

private:
    std::optional<LaidOutBand> layOut(TRpBand *band)
    {
        // BeforePrint runs before the visibility test, so a handler can hide the band for the
        // current record.
        if (band->BeforePrint)
            band->BeforePrint(band);
        if (!band->Visible)
            return std::nullopt;
        LaidOutBand laid;
        laid.height = band->Height;
        const double width = band->Width();
        for (TRpItem *item : band->Items()) {
            if (!item->Visible)
                continue;
            // Each item draws into laid.commands in band coordinates and returns its bottom edge.
            const double bottom = item->Print(context_, width, laid.commands);
            // Only a growing memo makes its band taller.
            if (auto *memo = qobject_cast<TRpMemo *>(item); memo && memo->Stretch)
                laid.height = std::max(laid.height, bottom);
        }
        return laid;
    }

    // Puts a band's drawing on the current page at the given top, over the
    // band's background and frame.
    void place(const TRpBand &band, std::vector<TRpDrawCommand> &commands, double top, double height)
    {
        std::vector<TRpDrawCommand> &page = out_.Pages.back().commands;
        const double left = report_.Page.MarginLeft;
        const double width = band.Width();
        // The background goes in first so the frame lines and the items are drawn over it.
        if (band.Color.isValid()) {
            TRpDrawCommand background;
            background.kind = TRpDrawCommand::Rect;
            background.rect = QRectF(left, top, width, height);
            background.fill = band.Color;
            background.color = QColor();
            page.push_back(background);
        }
        // The frame width is given in points and converted to millimetres; each line is inset by
        // half the pen so the stroke stays inside the band, e.g. a 0.4 mm pen puts the top line at
        // top + 0.2.
        const double pen = Rp::PtToMm(band.FrameWidth);
        for (const auto &[wanted, y] :
             {std::pair{band.FrameTop, top + pen / 2}, std::pair{band.FrameBottom, top + height - pen / 2}}) {
            if (!wanted)
                continue;
            TRpDrawCommand frame;
            frame.kind = TRpDrawCommand::Line;
            frame.line = QLineF(left, y, left + width, y);
            frame.penMm = pen;
            page.push_back(frame);
        }
        // Commands move from band to page coordinates; the vector is emptied afterwards because
        // its elements have been moved out.
        for (TRpDrawCommand &c : commands) {
            shift(c, left, top);
            page.push_back(std::move(c));
        }
        commands.clear();
    }

    TRpReport &report_;
    TRpPreparedReport &out_;
    TRpPrintContext context_;
    // Next free vertical position on the current page, in millimetres from the paper's top edge.
    double y_ = 0;
    // Lowest point a detail may reach: paper height less the bottom margin and the reserved
    // footers.
    double limit_ = 0;
    // Details fully placed on the current page.
    int detailsOnPage_ = 0;
};

// Leaves the dataset as it was found: closed again, or on the same record.
class DataSetPosition {
public:
    explicit DataSetPosition(TDataSet *ds) : ds_(ds)
    {
        if (!ds_)
            return;
        // A dataset found closed is opened here and closed again on exit; one found open has its
        // record number kept to return to.
        openedHere_ = !ds_->Active();
        if (openedHere_)
            ds_->Open();
        recNo_ = ds_->RecNo();
    }
    ~DataSetPosition()
    {
        if (!ds_)
            return;
        try {
            if (openedHere_)
                ds_->Close();
            else if (recNo_ > 0)
                ds_->SetRecNo(recNo_);
        } catch (...) {
            // Catches everything: a destructor must not throw, nor a restore hide the error that got us here.
        }
    }

private:
    TDataSet *ds_;
    bool openedHere_ = false;
    int recNo_ = 0;
};

} // namespace

TRpReport::TRpReport(QObject *owner) : QObject(owner)
{
    Font = QFont(QStringLiteral("Arial"));
    Font.setPointSizeF(10);
}

TRpReport::~TRpReport()
{
    // Deletes from the back until the list is empty; the loop depends on each deletion taking the
    // band out of bands_, which forget does.
    while (!bands_.empty())
        delete bands_.back();
}

TRpBand *TRpReport::AddBand(TRpBandKind kind, const QString &name, double heightMm)
{
    // The report owns the band and deletes it when destroyed; bands keep the order they were added
    // in, which is the order they are laid out within their kind.
    auto *band = new TRpBand(this, kind);
    band->setObjectName(name);
    band->Height = heightMm;
    bands_.push_back(band);
    return band;
}

// Removes every occurrence of the band from the list.
void TRpReport::forget(TRpBand *band) { bands_.erase(std::remove(bands_.begin(), bands_.end(), band), bands_.end()); }

TRpBand *TRpReport::BandOfKind(TRpBandKind kind) const
{
    for (TRpBand *band : bands_)
        if (band->Kind() == kind)
            return band;
    return nullptr;
}

TRpPreparedReportPtr TRpReport::Prepare()
{
    auto out = std::make_shared<TRpPreparedReport>();
    out->Title = Title;
    Paginator paginator(*this, *out);
    if (BeforePrint)
        BeforePrint(this);
    TDataSet *ds = DataSet;
    // Restores the dataset on every return path and also when an exception leaves this method.
    DataSetPosition keep(ds);
    if (ds)
        ds->First();
    // A missing dataset counts as empty, but only an actual empty dataset can suppress output:
    // without a dataset one page of headers and footers is still prepared.
    const bool empty = !ds || ds->IsEmpty();
    // With PrintIfEmpty off, the result has no pages at all, and it is still stored as Prepared.
    if (ds && empty && !PrintIfEmpty) {
        prepared_ = out;
        return out;
    }
    paginator.StartPage();
    if (ds) {
        while (!ds->Eof()) {
            // Each record prints every detail band, in band order.
            for (TRpBand *band : bands_)
                if (band->Kind() == TRpBandKind::bkDetail)
                    paginator.PrintDetail(band);
            ds->Next();
        }
    }
    paginator.EndPage();
    paginator.ResolveDeferred();
    prepared_ = out;
    return out;
}

void TRpReport::PrintToDevices()
{
    // Device names match case-insensitively; any other value, "Screen" included, goes to viewers
    // connected to PagesReady.
    if (DeviceType.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0) {
        Rp::PrintPages(*Prepare(), nullptr);
    } else if (DeviceType.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) {
        Rp::SavePdf(*Prepare(), TextFileName);
    } else {
        emit PagesReady(Prepare());
    }
}

void TRpReport::Print()
{
    // Only here does "Screen" mean the report's own modal preview.
    if (DeviceType.compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0)
        Preview();
    else
        PrintToDevices();
}

void TRpReport::Preview()
{
    // The window lives only for this call; ShowModal returns when it is closed.
    TRpPreviewWindow window(this);
    window.ShowPages(Prepare());
    window.ShowModal();
}
