/*
 * Each item type of a report band turns itself into draw commands in millimetres. Print appends
 * the commands to `out` and returns the bottom edge of the space taken. BoxOn places an item
 * against its band, and the text items build their command through TextCommand. Memos split their
 * text into lines. Page-count texts attach a deferred step that rewrites them once the run's page
 * count is known. Lines, shapes and images each emit one command.
 */
#include "TRpItems.h"

#include "Exception.h"
#include "FormatSettings.h"
#include "RpFormat.h"
#include "TDataSet.h"
#include "TRpBand.h"
#include "TRpReport.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- TRpItem

TRpItem::TRpItem(TRpBand *band) : QObject(band), band_(band) {}

TRpItem::~TRpItem()
{
    // Leaving the band's list here keeps Items() from holding a freed pointer.
    if (band_)
        band_->forget(this);
}

// Each setter converts its own pixel value to millimetres.
void TRpItem::SetBoundsPx(int left, int top, int width, int height)
{
    SetLeftPx(left);
    SetTopPx(top);
    SetWidthPx(width);
    SetHeightPx(height);
}

QRectF TRpItem::BoxOn(double bandWidth, double width) const
{
    // Top and Height are always kept. For a 190 mm band and an item 40 mm wide, baRight gives left
    // 150, and baWidth ignores the width.
    switch (AlignToBand) {
    case TRpBandAlign::baLeft:
        return {0, Top, width, Height};
    case TRpBandAlign::baRight:
        return {bandWidth - width, Top, width, Height};
    case TRpBandAlign::baWidth:
        return {0, Top, bandWidth, Height};
    case TRpBandAlign::baNone:
        break;
    }
    return {Left, Top, width, Height};
}

// ---------------------------------------------------------------- texts

TRpCustomText::TRpCustomText(TRpBand *band) : TRpItem(band)
{
    // Without a band or a report, Font keeps its default.
    if (band && band->Report())
        Font = band->Report()->Font;
}

int TRpCustomText::AlignmentFlags() const
{
    switch (Alignment) {
    case TRpAlignment::taRightJustify:
        return Qt::AlignRight;
    case TRpAlignment::taCenter:
        return Qt::AlignHCenter;
    case TRpAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

TRpDrawCommand TRpCustomText::TextCommand(const QRectF &box, const QString &text) const
{
    TRpDrawCommand c;
    c.kind = TRpDrawCommand::Text;
    c.rect = box;
    c.text = text;
    c.font = Font;
    c.color = FontColor;
    // Texts are always top-aligned on a single line; Alignment only sets the horizontal position.
    c.flags = AlignmentFlags() | Qt::AlignTop | Qt::TextSingleLine;
    // A transparent text leaves fill invalid, so no background is drawn.
    if (!Transparent)
        c.fill = Color;
    return c;
}

double TRpCustomText::Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const
{
    const QString text = Text(context);
    // An auto-sized text is as wide as its measured text.
    QRectF box = BoxOn(bandWidth, AutoSize ? Rp::TextWidthMm(Font, text) : Width);
    out.push_back(TextCommand(box, text));
    if (AutoSize) {
        // An auto-sized box is at least one line high.
        box.setHeight(std::max(Height, Rp::LineHeightMm(Font)));
        out.back().rect = box;
        // Sized to its text: a device whose glyphs come out a little wider
        // must not cut it.
        out.back().flags |= Qt::TextDontClip;
    }
    return box.bottom();
}

TField *TRpDBText::Field() const
{
    if (!DataSet)
        throw Exception(QStringLiteral("%1: sem DataSet para o campo '%2'").arg(objectName(), DataField));
    return DataSet->FieldByName(DataField);
}

QString TRpDBText::Text(const TRpPrintContext &) const
{
    // An empty field name, an inactive dataset or an empty dataset gives an empty text. A missing
    // DataSet reaches Field(), which raises and names the item and field.
    if (DataField.isEmpty())
        return {}; // a column without a field
    if (DataSet && (!DataSet->Active() || DataSet->IsEmpty()))
        return {};
    return Rp::FieldText(Field(), DisplayFormat);
}

// ---------------------------------------------------------------- system data

TRpSystemData::TRpSystemData(TRpBand *band) : TRpCustomText(band) { AutoSize = true; }

bool TRpSystemData::NeedsPageCount() const
{
    return Data == TRpSystemDataKind::sdPageCount || Data == TRpSystemDataKind::sdPageNofM;
}

QString TRpSystemData::Format(TRpSystemDataKind data, const QString &caption, const QString &displayFormat,
                              const TRpPrintContext &context, int pageCount)
{
    // Without a display format, the date uses the short date format from FormatSettings and the
    // time a fixed 24-hour pattern.
    const TFormatSettings &fs = FormatSettings();
    const QString time = QStringLiteral("HH:mm:ss");
    QString value;
    switch (data) {
    case TRpSystemDataKind::sdDateTime:
        value = displayFormat.isEmpty() ? context.printed.toString(fs.QtShortDateFormat() + QLatin1Char(' ') + time)
                                        : Rp::FormatDateTime(displayFormat, context.printed);
        break;
    case TRpSystemDataKind::sdDate:
        value = displayFormat.isEmpty() ? context.printed.toString(fs.QtShortDateFormat())
                                        : Rp::FormatDateTime(displayFormat, context.printed);
        break;
    case TRpSystemDataKind::sdTime:
        value = displayFormat.isEmpty() ? context.printed.toString(time)
                                        : Rp::FormatDateTime(displayFormat, context.printed);
        break;
    case TRpSystemDataKind::sdPageNumber:
        value = QString::number(context.page);
        break;
    case TRpSystemDataKind::sdPageCount:
        value = QString::number(pageCount);
        break;
    case TRpSystemDataKind::sdPageNofM:
        value = QStringLiteral("Página %1 de %2").arg(context.page).arg(pageCount);
        break;
    }
    // Caption is put in front of the value, so a caption of "Emitido em " prefixes the date.
    return caption + value;
}

QString TRpSystemData::Text(const TRpPrintContext &context) const
{
    // Text passes a page count of 0, so the count kinds show 0 until their deferred rewrite.
    return Format(Data, Caption, DisplayFormat, context, 0);
}

double TRpSystemData::Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const
{
    const double bottom = TRpCustomText::Print(context, bandWidth, out);
    if (!NeedsPageCount())
        return bottom;
    // The count is known at the end of the run: the text is written then, and
    // a text sized to itself keeps the edge it is aligned to.
    const bool keepRight = AutoSize && AlignToBand == TRpBandAlign::baRight;
    // The lambda copies all the item's settings because it runs after this Print has returned. It
    // rewrites the text with the real count and, for an auto-sized text, refits the width. An item
    // aligned right moves its left edge, so "Página 9 de 12" keeps its right edge where it was.
    out.back().deferred = [data = Data, caption = Caption, format = DisplayFormat, context, autoSize = AutoSize,
                           keepRight, font = Font](TRpDrawCommand &self, int pages) {
        self.text = Format(data, caption, format, context, pages);
        if (!autoSize)
            return;
        const double width = Rp::TextWidthMm(font, self.text);
        if (keepRight)
            self.rect.setLeft(self.rect.right() - width);
        else
            self.rect.setWidth(width);
    };
    return bottom;
}

// ---------------------------------------------------------------- memos

TRpMemo::TRpMemo(TRpBand *band) : TRpCustomText(band) {}

double TRpMemo::Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const
{
    const QString text = Text(context);
    const QRectF box = BoxOn(bandWidth, Width);
    QStringList lines;
    // With WordWrap the text wraps to the box width; otherwise it breaks only at line breaks, and
    // "\r\n" counts as one break.
    if (WordWrap) {
        lines = Rp::WrapText(Font, text, box.width());
    } else {
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines = plain.split(QLatin1Char('\n'));
    }
    // Splitting an empty text yields one empty line, so the list is cleared to draw none.
    if (text.isEmpty())
        lines.clear();
    const double lineHeight = Rp::LineHeightMm(Font);
    int shown = int(lines.size());
    // Without Stretch, as many lines are shown as fit, and at least one. The 1e-6 lets a 12 mm box
    // with 4 mm lines hold 3 lines, not 2, when the division comes out just under 3.
    if (!Stretch)
        shown = std::min(shown, std::max(1, int(std::floor(box.height() / lineHeight + 1e-6))));
    // The background covers only the designed box; lines beyond it carry their own fill from
    // TextCommand.
    if (!Transparent) {
        TRpDrawCommand fill;
        fill.kind = TRpDrawCommand::Rect;
        fill.rect = box;
        fill.fill = Color;
        fill.color = QColor();
        out.push_back(fill);
    }
    for (int i = 0; i < shown; ++i) {
        TRpDrawCommand line = TextCommand(QRectF(box.x(), box.y() + i * lineHeight, box.width(), lineHeight),
                                          lines.at(i));
        // A line below the designed box carries its own background.
        line.breakable = true;
        out.push_back(line);
    }
    // With Stretch, the bottom of the last line is returned when it lies below the box, so the
    // printed height grows with the text.
    return Stretch ? std::max(box.bottom(), box.top() + shown * lineHeight) : box.bottom();
}

QString TRpDBMemo::Text(const TRpPrintContext &) const
{
    if (!DataSet)
        throw Exception(QStringLiteral("%1: sem DataSet para o campo '%2'").arg(objectName(), DataField));
    // Unlike TRpDBText, a missing DataSet raises here even when DataField is empty.
    if (!DataSet->Active() || DataSet->IsEmpty())
        return {};
    return DataSet->FieldByName(DataField)->AsString();
}

// ---------------------------------------------------------------- lines and shapes

TRpLine::TRpLine(TRpBand *band) : TRpItem(band) { Height = 1; }

double TRpLine::Print(const TRpPrintContext &, double bandWidth, std::vector<TRpDrawCommand> &out) const
{
    const QRectF box = BoxOn(bandWidth, Width);
    // Weight is in points; the stroke sits half a pen inside the box edge so that it stays within
    // the box, so 1 pt (about 0.353 mm) is offset by about 0.176 mm.
    const double pen = Rp::PtToMm(Weight);
    TRpDrawCommand c;
    c.kind = TRpDrawCommand::Line;
    c.color = Color;
    c.penMm = pen;
    switch (Position) {
    case TRpLinePosition::lpTop:
        c.line = QLineF(box.left(), box.top() + pen / 2, box.right(), box.top() + pen / 2);
        break;
    case TRpLinePosition::lpBottom:
        c.line = QLineF(box.left(), box.bottom() - pen / 2, box.right(), box.bottom() - pen / 2);
        break;
    case TRpLinePosition::lpLeft:
        c.line = QLineF(box.left() + pen / 2, box.top(), box.left() + pen / 2, box.bottom());
        break;
    case TRpLinePosition::lpRight:
        c.line = QLineF(box.right() - pen / 2, box.top(), box.right() - pen / 2, box.bottom());
        break;
    }
    out.push_back(c);
    return box.bottom();
}

TRpShape::TRpShape(TRpBand *band) : TRpItem(band) {}

double TRpShape::Print(const TRpPrintContext &, double bandWidth, std::vector<TRpDrawCommand> &out) const
{
    TRpDrawCommand c;
    c.kind = TRpDrawCommand::Rect;
    c.rect = BoxOn(bandWidth, Width);
    c.fill = Brush;
    c.color = Pen;
    // An invalid pen colour gives a pen width of 0.
    c.penMm = Pen.isValid() ? Rp::PtToMm(PenWidth) : 0;
    out.push_back(c);
    return c.rect.bottom();
}

// ---------------------------------------------------------------- images

TRpImage::TRpImage(TRpBand *band) : TRpItem(band) {}

QRectF TRpImage::PictureRect(const QRectF &box) const
{
    if (Picture.isNull())
        return {};
    QSizeF size;
    // Stretch without keeping the aspect ratio fills the box exactly.
    if (Stretch && !MaintainAspectRatio)
        return box;
    if (Stretch) {
        // The smaller scale fits both sides; for example, a 200×100 image in a 40×40 mm box scales
        // by 0.2 to 40×20 mm.
        const double scale = std::min(box.width() / Picture.width(), box.height() / Picture.height());
        size = QSizeF(Picture.width() * scale, Picture.height() * scale);
    } else {
        // Unstretched, the size comes from the image's own density; without one it is 96 dpi, so
        // 96 pixels measure 25.4 mm.
        const double dotsPerMm = Picture.dotsPerMeterX() > 0 ? Picture.dotsPerMeterX() / 1000.0
                                                             : Rp::kScreenDpi / Rp::kMmPerInch;
        size = QSizeF(Picture.width() / dotsPerMm, Picture.height() / dotsPerMm);
    }
    QPointF origin = box.topLeft();
    // Centring splits the leftover space evenly, and the offset turns negative when the picture is
    // larger than the box.
    if (Center)
        origin += QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2);
    return {origin, size};
}

double TRpImage::Print(const TRpPrintContext &, double bandWidth, std::vector<TRpDrawCommand> &out) const
{
    const QRectF box = BoxOn(bandWidth, Width);
    if (Picture.isNull())
        return box.bottom();
    const QRectF placed = PictureRect(box);
    // Any part of the picture outside the box is cut off here.
    const QRectF shown = placed.intersected(box);
    if (shown.isEmpty())
        return box.bottom();
    TRpDrawCommand c;
    c.kind = TRpDrawCommand::Image;
    c.rect = shown;
    if (shown == placed) {
        c.image = Picture;
    } else {
        // Only the part inside the box prints.
        const double kx = Picture.width() / placed.width(), ky = Picture.height() / placed.height();
        // kx and ky are source pixels per millimetre; flooring the corner and rounding the size up
        // makes the copied region cover the whole shown area.
        const QRect source(qFloor((shown.x() - placed.x()) * kx), qFloor((shown.y() - placed.y()) * ky),
                           qCeil(shown.width() * kx), qCeil(shown.height() * ky));
        c.image = Picture.copy(source);
    }
    out.push_back(c);
    return box.bottom();
}
