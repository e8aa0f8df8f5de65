#pragma once

#include "RpTypes.h"
#include "TRpPreparedReport.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <vector>

class TDataSet;
class TField;
class TRpBand;

// What an item sees while its band prints.
struct TRpPrintContext {
    int page = 1;      // 1-based number of the page being laid out
    QDateTime printed; // when the run started: one value on every page
};

// A printable on a band. Geometry is in millimetres from the band's top-left
// corner; the *Px accessors read and write it in design pixels.
class TRpItem : public QObject {
    Q_OBJECT
public:
    explicit TRpItem(TRpBand *band);
    ~TRpItem() override;

    TRpBand *Band() const { return band_; }

    double Left = 0, Top = 0, Width = 20, Height = 5;
    bool Visible = true;
    int Tag = 0;
    TRpBandAlign AlignToBand = TRpBandAlign::baNone;

    int LeftPx() const { return Rp::MmToPx(Left); }
    int TopPx() const { return Rp::MmToPx(Top); }
    int WidthPx() const { return Rp::MmToPx(Width); }
    int HeightPx() const { return Rp::MmToPx(Height); }
    void SetLeftPx(int px) { Left = Rp::PxToMm(px); }
    void SetTopPx(int px) { Top = Rp::PxToMm(px); }
    void SetWidthPx(int px) { Width = Rp::PxToMm(px); }
    void SetHeightPx(int px) { Height = Rp::PxToMm(px); }
    void SetBoundsPx(int left, int top, int width, int height);

    // The item's box on a band of this width, after its alignment to the band.
    QRectF BoxOn(double bandWidth, double width) const;

    // Appends the item's drawing, in band coordinates, and returns how far
    // down it reaches (a growing memo may reach below its box).
    virtual double Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const = 0;

private:
    TRpBand *band_;
};

// A one-line text (labels, data texts, system data) or, for memos, a block.
class TRpCustomText : public TRpItem {
    Q_OBJECT
public:
    explicit TRpCustomText(TRpBand *band);

    QFont Font; // the report's font when created
    QColor FontColor = Qt::black;
    TRpAlignment Alignment = TRpAlignment::taLeftJustify;
    bool Transparent = true;
    QColor Color = Qt::white; // background when not transparent
    bool AutoSize = false;    // one line as wide as its text

    // The text as it prints now.
    virtual QString Text(const TRpPrintContext &context) const = 0;

    double Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const override;

protected:
    TRpDrawCommand TextCommand(const QRectF &box, const QString &text) const;
    int AlignmentFlags() const;
};

class TRpLabel : public TRpCustomText {
    Q_OBJECT
public:
    using TRpCustomText::TRpCustomText;
    QString Caption;
    QString Text(const TRpPrintContext &) const override { return Caption; }
};

// The current value of a field of a dataset.
class TRpDBText : public TRpCustomText {
    Q_OBJECT
public:
    using TRpCustomText::TRpCustomText;
    QPointer<TDataSet> DataSet;
    QString DataField;
    QString DisplayFormat; // numbers and dates; see FormatFloat and Rp::FormatDateTime
    QString Text(const TRpPrintContext &) const override;
    TField *Field() const; // raises when the dataset has no such field
};

enum class TRpSystemDataKind { sdDateTime, sdDate, sdTime, sdPageNumber, sdPageCount, sdPageNofM };

// Data of the run itself: when it printed and which page this is.
class TRpSystemData : public TRpCustomText {
    Q_OBJECT
public:
    explicit TRpSystemData(TRpBand *band);
    TRpSystemDataKind Data = TRpSystemDataKind::sdDateTime;
    QString Caption;       // printed before the value
    QString DisplayFormat; // date and time picture; the short date format by default
    QString Text(const TRpPrintContext &context) const override;
    bool NeedsPageCount() const;
    static QString Format(TRpSystemDataKind data, const QString &caption, const QString &displayFormat,
                          const TRpPrintContext &context, int pageCount);

    double Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const override;
};

// A block of text wrapped at words; with Stretch it grows downwards to show
// all of it (and the band grows with it), otherwise it is cut at its box.
class TRpMemo : public TRpCustomText {
    Q_OBJECT
public:
    explicit TRpMemo(TRpBand *band);
    QString Lines;
    bool Stretch = false;
    bool WordWrap = true;
    QString Text(const TRpPrintContext &) const override { return Lines; }
    double Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const override;
};

class TRpDBMemo : public TRpMemo {
    Q_OBJECT
public:
    using TRpMemo::TRpMemo;
    QPointer<TDataSet> DataSet;
    QString DataField;
    QString Text(const TRpPrintContext &) const override;
};

enum class TRpLinePosition { lpTop, lpBottom, lpLeft, lpRight };

// A line along one side of its box.
class TRpLine : public TRpItem {
    Q_OBJECT
public:
    explicit TRpLine(TRpBand *band);
    TRpLinePosition Position = TRpLinePosition::lpTop;
    double Weight = 0.75; // points
    QColor Color = Qt::black;
    double Print(const TRpPrintContext &, double bandWidth, std::vector<TRpDrawCommand> &out) const override;
};

// A rectangle: a frame, a filled bar, or both.
class TRpShape : public TRpItem {
    Q_OBJECT
public:
    explicit TRpShape(TRpBand *band);
    QColor Brush;           // fill; invalid: not filled
    QColor Pen = Qt::black; // outline; invalid: none
    double PenWidth = 0.75; // points
    double Print(const TRpPrintContext &, double bandWidth, std::vector<TRpDrawCommand> &out) const override;
};

// A picture. Stretched it fills its box (keeping its proportions when asked,
// then centred when asked); otherwise it prints at its own size, cut at the box.
class TRpImage : public TRpItem {
    Q_OBJECT
public:
    explicit TRpImage(TRpBand *band);
    QImage Picture;
    bool Stretch = false;
    bool MaintainAspectRatio = false;
    bool Center = false;
    double Print(const TRpPrintContext &, double bandWidth, std::vector<TRpDrawCommand> &out) const override;
    // Where the picture lands inside a box.
    QRectF PictureRect(const QRectF &box) const;
};
