#pragma once

#include "RpTypes.h"
#include "TRpPreparedReport.h"

#include <QAbstractScrollArea>
#include <QPointer>

class QScrollBar;
class TRpReport;

enum class TRpZoomSetting { zsPageWidth, zsWholePage, zsPercentage };

// One scroll bar of the viewer's scroll box, in the box's own terms: the range
// is the whole height (or width) of the content, the position runs from 0 to
// the range less the visible part.
class TRpScrollBar {
public:
    TRpScrollBar(QScrollBar *bar, int clientExtent) : bar_(bar), client_(clientExtent) {}
    int Position() const;
    void SetPosition(int position); // kept inside 0 .. Range - client extent
    int Range() const;
    int Increment() const;

private:
    QScrollBar *bar_;
    int client_;
};

// The screen viewer: shows one prepared page at a time on a grey background,
// a dead space around the page, zoomed to the page's width, to the whole page
// or to a percentage, and scrolled in a scroll box. A report assigned to it
// sends its pages here when it prints to its devices.
class TRpViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TRpViewer(QWidget *parent = nullptr);

    TRpReport *Report() const { return report_; }
    void SetReport(TRpReport *report);

    void ShowPages(TRpPreparedReportPtr pages); // shows the first page
    TRpPreparedReportPtr Pages() const { return pages_; }
    int PageCount() const { return pages_ ? pages_->PageCount() : 0; }
    int AbsolutePageNo() const { return page_; } // 1-based; 0 with nothing shown

    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void GotoPage(int absolutePageNo); // kept inside the report's pages

    // Prints the pages shown (printer dialog; a PDF when no printer is installed).
    void Print();

    TRpZoomSetting ZoomSetting() const { return zoomSetting_; }
    void SetZoomSetting(TRpZoomSetting setting);
    // The zoom in use, in percent of the page's real size; setting it zooms to
    // that percentage.
    int ZoomPercentage() const;
    void SetZoomPercentage(int percentage);
    double PixelsPerMm() const;

    QString Status() const { return status_; }

    TRpNotifyEvent OnPageChange;
    TRpNotifyEvent OnStatusChange;

    int DeadSpace = 30;
    QColor PageColor;

    // The scroll box.
    TRpScrollBar VertScrollBar() const;
    TRpScrollBar HorzScrollBar() const;
    int ClientHeight() const;
    int ClientWidth() const;

    // The page's rectangle in the viewport now.
    QRect PageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSizeF pageSizeMm() const;
    void relayout();
    void setPage(int page);
    void setStatus(const QString &status);
    void updateStatus();

    QPointer<TRpReport> report_;
    QMetaObject::Connection pagesReady_;
    TRpPreparedReportPtr pages_;
    int page_ = 0;
    TRpZoomSetting zoomSetting_ = TRpZoomSetting::zsPageWidth;
    int percentage_ = 100;
    QString status_;
};
