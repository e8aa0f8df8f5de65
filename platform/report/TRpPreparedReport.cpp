/*
 * Measures and wraps text on one fixed 1200-dpi image, so that widths and line breaks in
 * millimetres come out the same whatever output later draws them, and replays a prepared page's
 * draw commands onto any painter. The measuring helpers convert between pixels of that image and
 * millimetres. FontForDevice rescales a font so that drawn text keeps the size it was measured at.
 * DrawPage walks a page's commands in order, scaling every millimetre coordinate by pxPerMm.
 * RenderPage and PageTexts are thin users of the same page list.
 */
#include "TRpPreparedReport.h"

#include "RpTypes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr double kMeasureDpi = 1200.0;

// The device every text is measured on.
QPaintDevice *measureDevice()
{
    // Built once, on first use; a single pixel is enough because only its resolution reaches the
    // font metrics. The dots per metre are derived from kMeasureDpi so that the image reports that
    // resolution.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kMeasureDpi / Rp::kMmPerInch * 1000.0);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// With hinting off, glyph advances are not snapped to the device's pixel grid, so the widths
// measured here match what FontForDevice draws.
QFont unhinted(QFont font)
{
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double deviceToMm(double px) { return px * Rp::kMmPerInch / kMeasureDpi; }
double mmToDevice(double mm) { return mm * kMeasureDpi / Rp::kMmPerInch; }

QRectF scaled(const QRectF &r, double k) { return {r.x() * k, r.y() * k, r.width() * k, r.height() * k}; }

} // namespace

namespace Rp {

double TextWidthMm(const QFont &font, const QString &text)
{
    return deviceToMm(QFontMetricsF(unhinted(font), measureDevice()).horizontalAdvance(text));
}

double LineHeightMm(const QFont &font) { return deviceToMm(QFontMetricsF(unhinted(font), measureDevice()).height()); }

QStringList WrapText(const QFont &font, const QString &text, double widthMm)
{
    QString plain = text;
    // CRLF must be replaced before lone CR; in the other order "\r\n" would become two breaks and
    // add an empty line.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const double width = mmToDevice(widthMm);
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        // An empty paragraph still yields one empty line, so "a\r\n\r\nb" gives "a", "" and "b".
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, unhinted(font), measureDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        // Every line is given the full width in measuring pixels, and lines are created until the
        // paragraph is used up.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Blanks at a break belong to neither line.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

// A font sized in pixels is first turned into points. The new point size is the old one times
// pxPerMm·kMmPerInch/deviceDpiY, so it is unchanged whenever the device's dpi equals
// pxPerMm·kMmPerInch, as in RenderPage.
QFont FontForDevice(const QFont &font, double pxPerMm, int deviceDpiY)
{
    QFont f = unhinted(font);
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : PxToPt(font.pixelSize());
    f.setPointSizeF(points * pxPerMm * kMmPerInch / deviceDpiY);
    return f;
}

} // namespace Rp

void TRpPreparedReport::DrawPage(QPainter &painter, int index, double pxPerMm) const
{
    const TRpPreparedPage &page = Pages.at(index);
    // A painter with no device falls back to 96 dpi.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TRpDrawCommand &c : page.commands) {
        switch (c.kind) {
        case TRpDrawCommand::Text: {
            const QRectF box = scaled(c.rect, pxPerMm);
            // The background is filled before the text, so it lies beneath the text.
            if (c.fill.isValid())
                painter.fillRect(box, c.fill);
            painter.setFont(Rp::FontForDevice(c.font, pxPerMm, dpi));
            painter.setPen(c.color);
            painter.drawText(box, c.flags, c.text);
            break;
        }
        case TRpDrawCommand::Line:
            // The pen is at least one device pixel wide, so thin lines stay visible at small
            // zooms. Flat caps stop the line exactly at its end points.
            painter.setPen(QPen(c.color, std::max(c.penMm * pxPerMm, 1.0), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QLineF(c.line.p1() * pxPerMm, c.line.p2() * pxPerMm));
            break;
        case TRpDrawCommand::Rect: {
            const QRectF box = scaled(c.rect, pxPerMm);
            if (c.fill.isValid())
                painter.fillRect(box, c.fill);
            if (c.color.isValid() && c.penMm > 0) {
                painter.setPen(QPen(c.color, std::max(c.penMm * pxPerMm, 1.0)));
                // With no brush set, drawRect only outlines and does not cover the fill drawn
                // above.
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
            }
            break;
        }
        case TRpDrawCommand::Image:
            painter.drawImage(scaled(c.rect, pxPerMm), c.image);
            break;
        case TRpDrawCommand::Paint:
            if (c.paint) {
                // The callback's painter changes are undone before the next command.
                painter.save();
                c.paint(painter, scaled(c.rect, pxPerMm));
                painter.restore();
            }
            break;
        }
    }
    painter.restore();
}

QImage TRpPreparedReport::RenderPage(int index, double dpi) const
{
    const TRpPreparedPage &page = Pages.at(index);
    const double pxPerMm = dpi / Rp::kMmPerInch;
    // The paper size is rounded up, so the image covers the whole page.
    QImage image(qCeil(page.paper.width() * pxPerMm), qCeil(page.paper.height() * pxPerMm), QImage::Format_RGB32);
    // This gives the image the same dpi, so DrawPage's FontForDevice leaves point sizes unchanged.
    const int dotsPerMeter = qRound(dpi / Rp::kMmPerInch * 1000.0);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Format_RGB32 images start uninitialised, so the paper is painted white first.
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawPage(painter, index, pxPerMm);
    return image;
}

QStringList TRpPreparedReport::PageTexts(int index) const
{
    QStringList texts;
    for (const TRpDrawCommand &c : Pages.at(index).commands)
        if (c.kind == TRpDrawCommand::Text)
            texts << c.text;
    return texts;
}
