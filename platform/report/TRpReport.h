#pragma once

#include "TRpBand.h"
#include "TRpPreparedReport.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <vector>

class TDataSet;

// Paper and margins in millimetres. The paper is given upright; landscape
// turns it.
struct TRpPageSetup {
    double PaperWidth = 210, PaperHeight = 297; // A4
    TRpOrientation Orientation = TRpOrientation::poPortrait;
    double MarginTop = 10, MarginBottom = 10, MarginLeft = 10, MarginRight = 10;

    bool Landscape() const { return Orientation == TRpOrientation::poLandscape; }
    double PageWidth() const { return Landscape() ? PaperHeight : PaperWidth; }
    double PageHeight() const { return Landscape() ? PaperWidth : PaperHeight; }
    double PrintableWidth() const { return PageWidth() - MarginLeft - MarginRight; }
    double PrintableHeight() const { return PageHeight() - MarginTop - MarginBottom; }
};

// A banded report: page header, column header, detail (once per record of its
// dataset), page footer. Prepare lays it out into pages; the pages go to the
// screen (a viewer showing this report, or the report's own preview window),
// to a printer or to a PDF file.
class TRpReport : public QObject {
    Q_OBJECT
public:
    explicit TRpReport(QObject *owner = nullptr);
    ~TRpReport() override;

    TRpPageSetup Page;
    QFont Font;                 // of new items
    QString Title;              // names the output: print job, PDF title, preview caption
    QPointer<TDataSet> DataSet; // the detail repeats once per record; none: no detail
    bool PrintIfEmpty = true;   // an empty dataset still gives a page
    TRpNotifyEvent BeforePrint; // once per run, before the first page

    // Where Print sends the pages: "Screen" (preview), "Printer" or "PDF"
    // (into TextFileName).
    QString DeviceType = QStringLiteral("Screen");
    QString TextFileName;

    // The report's own preview window: maximized, whole page shown.
    bool PreviewMaximized = true;

    TRpBand *AddBand(TRpBandKind kind, const QString &name = {}, double heightMm = 10);
    const std::vector<TRpBand *> &Bands() const { return bands_; }
    TRpBand *BandOfKind(TRpBandKind kind) const; // the first; nullptr when none

    // Lays the report out. The dataset is read from its first record and left
    // on the record it was on.
    TRpPreparedReportPtr Prepare();
    TRpPreparedReportPtr Prepared() const { return prepared_; }

    // Lays the report out and hands the pages to the device: a screen viewer
    // showing this report receives them (PagesReady); "Printer" prints them,
    // "PDF" writes them to TextFileName.
    void PrintToDevices();
    // As PrintToDevices, except that "Screen" opens the report's own preview.
    void Print();
    // The report's own preview window, modal.
    void Preview();

signals:
    void PagesReady(TRpPreparedReportPtr pages);

private:
    friend class TRpBand;
    void forget(TRpBand *band);

    std::vector<TRpBand *> bands_;
    TRpPreparedReportPtr prepared_;
};
