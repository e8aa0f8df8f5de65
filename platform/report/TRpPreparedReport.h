#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

// One drawing step of a prepared page. Coordinates are millimetres from the
// top-left corner of the paper; fonts carry their size in points.
struct TRpDrawCommand {
    enum Kind { Text, Line, Rect, Image, Paint };
    Kind kind = Text;

    QRectF rect;              // Text, Rect, Image: the box
    QLineF line;              // Line
    QString text;             // Text
    QFont font;               // Text
    int flags = 0;            // Text: Qt alignment and text flags
    QColor color = Qt::black; // Text: ink; Line and Rect: pen (invalid: no outline)
    QColor fill;              // Rect: brush (invalid: not filled); Text: background
    double penMm = 0;         // Line and Rect: pen width
    QImage image;             // Image
    // Paint: draws itself into `rect`, given in device pixels, on any output
    // (a chart of a plotting library, say), so that it stays vector in a PDF.
    std::function<void(QPainter &painter, const QRectF &box)> paint;
    bool breakable = false; // a line of a memo: a page break may fall above it

    // Set on texts known only once every page is laid out (the page count):
    // finishes the command, given the page count.
    std::function<void(TRpDrawCommand &self, int pages)> deferred;
};

struct TRpPreparedPage {
    QSizeF paper; // millimetres, as oriented
    std::vector<TRpDrawCommand> commands;
};

// The finished pages of one run of a report: what every output draws.
class TRpPreparedReport {
public:
    QString Title;
    std::vector<TRpPreparedPage> Pages;

    int PageCount() const { return int(Pages.size()); }
    const TRpPreparedPage &Page(int index) const { return Pages.at(index); } // 0-based

    // Draws one page with its top-left corner at the painter's origin,
    // pxPerMm device pixels to the millimetre.
    void DrawPage(QPainter &painter, int index, double pxPerMm) const;
    // The page as an image, white paper, at the given resolution.
    QImage RenderPage(int index, double dpi) const;
    // Every text of a page in drawing order (for checks and searching).
    QStringList PageTexts(int index) const;
};

using TRpPreparedReportPtr = std::shared_ptr<const TRpPreparedReport>;

// Fonts are measured once, on a fixed high-resolution device, so that line
// breaks do not depend on the output.
namespace Rp {
double TextWidthMm(const QFont &font, const QString &text);
double LineHeightMm(const QFont &font);
// Breaks a text into lines no wider than widthMm, at word boundaries (a word
// longer than the line breaks anywhere); line breaks of the text are kept,
// empty lines included.
QStringList WrapText(const QFont &font, const QString &text, double widthMm);
// The font to set on a painter so that its point size holds at pxPerMm.
QFont FontForDevice(const QFont &font, double pxPerMm, int deviceDpiY);
} // namespace Rp
