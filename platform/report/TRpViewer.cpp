/*
 * Shows prepared pages one at a time inside a scroll area, as a shadowed page on a dark
 * background. Pages arrive through ShowPages, called directly or by the PagesReady signal of the
 * report given to SetReport. PixelsPerMm gives the scale from the zoom mode and the viewport size.
 * relayout turns that scale into scroll ranges, PageRect turns it into the page's on-screen
 * position, and paintEvent draws from both. Every page move passes through setPage, which clamps
 * the number, relayouts when the paper size changes and raises OnPageChange and, through the
 * status text, OnStatusChange.
 */
#include "TRpViewer.h"

#include "RpDevices.h"
#include "TApplication.h"
#include "TRpReport.h"

#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kScrollIncrement = 16;
// Scale at 100%: screen dots per inch divided by millimetres per inch, so one paper millimetre
// takes its natural screen size.
constexpr double kPxPerMmAt100 = Rp::kScreenDpi / Rp::kMmPerInch;
} // namespace

// ---------------------------------------------------------------- scroll bars

int TRpScrollBar::Position() const { return bar_->value(); }
void TRpScrollBar::SetPosition(int position) { bar_->setValue(position); }
// The whole content extent: relayout sets the maximum to the content less the client extent, e.g.
// content 1200 and client 500 give a maximum of 700 and a range of 1200.
int TRpScrollBar::Range() const { return bar_->maximum() + client_; }
int TRpScrollBar::Increment() const { return bar_->singleStep(); }

// ---------------------------------------------------------------- viewer

TRpViewer::TRpViewer(QWidget *parent) : QAbstractScrollArea(parent), PageColor(Qt::white)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, palette().color(QPalette::Dark)); // button shadow around the page
    viewport()->setPalette(p);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(kScrollIncrement);
    horizontalScrollBar()->setSingleStep(kScrollIncrement);
}

void TRpViewer::SetReport(TRpReport *report)
{
    // The previous report's connection is dropped first, so only the assigned report feeds this
    // viewer.
    disconnect(pagesReady_);
    report_ = report;
    if (report)
        pagesReady_ = connect(report, &TRpReport::PagesReady, this, &TRpViewer::ShowPages);
}

void TRpViewer::ShowPages(TRpPreparedReportPtr pages)
{
    pages_ = std::move(pages);
    // Reset so that setPage below sees a change and raises its notifications even when the old
    // pages were also on page 1.
    page_ = 0;
    relayout();
    setPage(PageCount() > 0 ? 1 : 0);
    updateStatus();
}

QSizeF TRpViewer::pageSizeMm() const
{
    if (!pages_ || page_ < 1)
        return {210, 297};
    return pages_->Page(page_ - 1).paper;
}

double TRpViewer::PixelsPerMm() const
{
    const QSizeF paper = pageSizeMm();
    // Clamped to 1 so a viewport smaller than the dead space gives no zero or negative scale; e.g.
    // 800 px less 2×30 leaves 740, and a 210 mm page in page-width mode gets about 3.52 px/mm.
    const double width = std::max(1, viewport()->width() - 2 * DeadSpace);
    const double height = std::max(1, viewport()->height() - 2 * DeadSpace);
    switch (zoomSetting_) {
    case TRpZoomSetting::zsPageWidth:
        return width / paper.width();
    case TRpZoomSetting::zsWholePage:
        return std::min(width / paper.width(), height / paper.height());
    case TRpZoomSetting::zsPercentage:
        break;
    }
    return percentage_ / 100.0 * kPxPerMmAt100;
}

int TRpViewer::ZoomPercentage() const { return qRound(PixelsPerMm() / kPxPerMmAt100 * 100.0); }

void TRpViewer::SetZoomSetting(TRpZoomSetting setting)
{
    zoomSetting_ = setting;
    relayout();
}

void TRpViewer::SetZoomPercentage(int percentage)
{
    percentage_ = std::max(1, percentage);
    zoomSetting_ = TRpZoomSetting::zsPercentage;
    relayout();
}

void TRpViewer::relayout()
{
    const QSizeF paper = pageSizeMm();
    const double k = PixelsPerMm();
    const int contentWidth = qRound(paper.width() * k) + 2 * DeadSpace;
    const int contentHeight = qRound(paper.height() * k) + 2 * DeadSpace;
    const QSize client = viewport()->size();
    verticalScrollBar()->setPageStep(client.height());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - client.height()));
    horizontalScrollBar()->setPageStep(client.width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - client.width()));
    viewport()->update();
}

QRect TRpViewer::PageRect() const
{
    const QSizeF paper = pageSizeMm();
    const double k = PixelsPerMm();
    const QSize size(qRound(paper.width() * k), qRound(paper.height() * k));
    const int contentWidth = size.width() + 2 * DeadSpace;
    // Centred when the page and its dead space fit across, e.g. viewport 800 and page 600 give x
    // 100; otherwise the page follows the horizontal scroll.
    const int x = contentWidth <= viewport()->width() ? (viewport()->width() - size.width()) / 2
                                                      : DeadSpace - horizontalScrollBar()->value();
    return {QPoint(x, DeadSpace - verticalScrollBar()->value()), size};
}

void TRpViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (!pages_ || page_ < 1)
        return;
    const QRect page = PageRect();
    painter.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(page, PageColor);
    painter.translate(page.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), page.size()));
    // The painter is moved to the page's corner and clipped to it, so the page draws in page-local
    // pixels.
    pages_->DrawPage(painter, page_ - 1, PixelsPerMm());
}

void TRpViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void TRpViewer::setPage(int page)
{
    const int target = PageCount() == 0 ? 0 : std::clamp(page, 1, PageCount());
    if (target == page_)
        return;
    const QSizeF before = pageSizeMm();
    page_ = target;
    // Pages of different sizes, such as portrait and landscape, change the scroll ranges, so a
    // relayout is needed only then.
    if (pageSizeMm() != before)
        relayout();
    viewport()->update();
    updateStatus();
    if (OnPageChange)
        DispatchEvent(this, [this] { OnPageChange(this); });
}

void TRpViewer::FirstPage() { setPage(1); }
void TRpViewer::PriorPage() { setPage(page_ - 1); }
void TRpViewer::NextPage() { setPage(page_ + 1); }
void TRpViewer::LastPage() { setPage(PageCount()); }
void TRpViewer::GotoPage(int absolutePageNo) { setPage(absolutePageNo); }

void TRpViewer::Print()
{
    if (pages_)
        Rp::PrintPages(*pages_, window());
}

void TRpViewer::setStatus(const QString &status)
{
    if (status == status_)
        return;
    status_ = status;
    if (OnStatusChange)
        DispatchEvent(this, [this] { OnStatusChange(this); });
}

void TRpViewer::updateStatus()
{
    setStatus(PageCount() == 0 ? QString() : QStringLiteral("Página %1 de %2").arg(page_).arg(PageCount()));
}

TRpScrollBar TRpViewer::VertScrollBar() const { return {verticalScrollBar(), ClientHeight()}; }
TRpScrollBar TRpViewer::HorzScrollBar() const { return {horizontalScrollBar(), ClientWidth()}; }
int TRpViewer::ClientHeight() const { return viewport()->height(); }
int TRpViewer::ClientWidth() const { return viewport()->width(); }
