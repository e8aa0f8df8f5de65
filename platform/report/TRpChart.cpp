/*
 * Turns a line chart's data into report draw commands, all in millimetres. Print first takes the x
 * and y range of every point, widens y to cover the shaded bands and rounds it out to a round
 * step. It then maps values into the plot through px and py. It emits, in order, the bands, the
 * grid lines with their value labels, the x labels and the plot frame, and then for each series
 * its reduced line, its markers and a legend row.
 */
#include "TRpChart.h"

#include <QFont>
#include <algorithm>
#include <cmath>

namespace {

// These strips are taken from the item's box, and the rest is the plot.
constexpr double kAxisMm = 12;   // left of the plot: the value labels
constexpr double kLabelsMm = 5;  // below the plot: the x labels
constexpr double kMarkMm = 1.4;

TRpDrawCommand line(const QLineF &l, const QColor &color, double penMm)
{
    TRpDrawCommand c;
    c.kind = TRpDrawCommand::Line;
    c.line = l;
    c.color = color;
    c.penMm = penMm;
    return c;
}

TRpDrawCommand box(const QRectF &r, const QColor &pen, const QColor &fill, double penMm = 0.2)
{
    TRpDrawCommand c;
    c.kind = TRpDrawCommand::Rect;
    c.rect = r;
    c.color = pen;
    c.fill = fill;
    c.penMm = penMm;
    return c;
}

TRpDrawCommand text(const QRectF &r, const QString &t, int flags, const QColor &color = Qt::black)
{
    TRpDrawCommand c;
    c.kind = TRpDrawCommand::Text;
    c.rect = r;
    c.text = t;
    // Chart texts use this fixed font instead of the report's font.
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(6.5);
    c.font = f;
    c.flags = flags;
    c.color = color;
    return c;
}

// Round steps (1, 2 or 5 times a power of ten) for about `wanted` labels.
double stepFor(double span, int wanted)
{
    // For example, a span of 37 for 5 labels gives raw 7.4 and power 1; the first multiple with
    // 7.4 ≤ m·1 is 10, so the step is 10. A span of 12 gives raw 2.4 and a step of 5.
    const double raw = span / std::max(wanted, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

} // namespace

TRpChart::TRpChart(TRpBand *band) : TRpItem(band) {}

std::vector<TRpChart::Point> TRpChart::Reduce(const std::vector<Point> &points, double x0, double x1, int columns)
{
    // A line is returned whole when it has no more than four points per column on average, or when
    // the column count or x range is degenerate.
    if (columns <= 0 || x1 <= x0 || int(points.size()) <= 4 * columns)
        return points;
    std::vector<Point> kept;
    // Clamping puts x1 itself, and any x outside the range, into an edge column.
    const auto columnOf = [&](double x) { return std::clamp(int((x - x0) / (x1 - x0) * columns), 0, columns - 1); };
    size_t i = 0;
    // Runs of consecutive points in the same column are handled together, which relies on the
    // points being in x order. For example, ten points in one column with the lowest at index 3
    // and the highest at 7 keep indexes 0, 3, 7 and 9, plus any marked ones. Each index is tested
    // once, so a point that is both first and lowest is kept once.
    while (i < points.size()) {
        const int column = columnOf(points[i].x);
        size_t end = i;
        size_t low = i, high = i;
        while (end < points.size() && columnOf(points[end].x) == column) {
            if (points[end].y < points[low].y)
                low = end;
            if (points[end].y > points[high].y)
                high = end;
            ++end;
        }
        // In x order, each once: first, the extremes, last, and the marked ones.
        for (size_t k = i; k < end; ++k)
            if (k == i || k == low || k == high || k == end - 1 || points[k].marked)
                kept.push_back(points[k]);
        i = end;
    }
    return kept;
}

double TRpChart::Print(const TRpPrintContext &, double bandWidth, std::vector<TRpDrawCommand> &out) const
{
    const QRectF area = BoxOn(bandWidth, Width);
    const QRectF plot(area.left() + kAxisMm, area.top(), area.width() - kAxisMm, area.height() - kLabelsMm);

    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    // The first point seeds all four limits, so the range never includes the initial zeros unless
    // a point does.
    auto take = [&](double x, double y) {
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (const Series &s : Lines)
        for (const Point &p : s.points)
            take(p.x, p.y);
    if (!any) {
        // With no points the item draws a grey frame with EmptyText centred in it and still takes
        // its full height.
        out.push_back(box(plot, Qt::gray, QColor()));
        out.push_back(text(plot, EmptyText, Qt::AlignCenter));
        return area.bottom();
    }
    for (const Band &b : Bands) {
        // Bands only widen the y range. Their x extents are clipped to the points' range when they
        // are drawn.
        y0 = std::min(y0, b.low);
        y1 = std::max(y1, b.high);
    }
    // A single x value is widened by half a unit on each side so that px never divides by zero.
    if (x1 == x0) {
        x0 -= 0.5;
        x1 += 0.5;
    }
    // The span is at least 1, so a flat line still gets a step. For y from 3 to 41, the span is 38
    // and the step is 10, so the axis runs from 0 to 50.
    const double step = stepFor(std::max(y1 - y0, 1.0), 5);
    y0 = std::floor(y0 / step) * step;
    y1 = std::ceil(y1 / step) * step;
    // When all y values sit on a multiple of the step, for example all at 20, the span 1 gives a
    // step of 0.2. y0 and y1 both round to 20, and y1 becomes 20.2.
    if (y1 == y0)
        y1 += step;

    const auto px = [&](double x) { return plot.left() + (x - x0) / (x1 - x0) * plot.width(); };
    // py subtracts from the bottom because page y grows downward.
    const auto py = [&](double y) { return plot.bottom() - (y - y0) / (y1 - y0) * plot.height(); };

    for (const Band &b : Bands) {
        const double left = px(std::max(b.x0, x0)), right = px(std::min(b.x1, x1));
        if (right > left)
            out.push_back(box(QRectF(QPointF(left, py(b.high)), QPointF(right, py(b.low))), QColor(), b.color));
    }
    // Half a step of slack keeps the top grid line when repeated additions drift slightly past y1.
    for (double y = y0; y <= y1 + step / 2; y += step) {
        out.push_back(line(QLineF(plot.left(), py(y), plot.right(), py(y)), QColor(220, 220, 220), 0.1));
        out.push_back(text(QRectF(area.left(), py(y) - 2, kAxisMm - 1, 4), QString::number(y, 'g', 4),
                           Qt::AlignRight | Qt::AlignVCenter));
    }
    for (const XLabel &l : XLabels) {
        // Labels outside the x range are skipped; each one gets a 24 mm box centred on its x.
        if (l.x < x0 || l.x > x1)
            continue;
        out.push_back(text(QRectF(px(l.x) - 12, plot.bottom() + 0.5, 24, kLabelsMm - 0.5), l.text, Qt::AlignHCenter | Qt::AlignTop));
    }
    out.push_back(box(plot, Qt::black, QColor(), 0.2));

    // For example, a 160 mm plot at 0.5 mm per column has 320 columns, so only a line with more
    // than 1280 points is reduced.
    const int columns = std::max(1, int(plot.width() / ColumnMm));
    double legendTop = plot.top() + 1;
    for (const Series &s : Lines) {
        const std::vector<Point> drawn = Reduce(s.points, x0, x1, columns);
        for (size_t i = 1; i < drawn.size(); ++i)
            out.push_back(line(QLineF(px(drawn[i - 1].x), py(drawn[i - 1].y), px(drawn[i].x), py(drawn[i].y)), s.color, 0.3));
        for (const Point &p : drawn)
            if (p.marked)
                out.push_back(box(QRectF(px(p.x) - kMarkMm / 2, py(p.y) - kMarkMm / 2, kMarkMm, kMarkMm), MarkColor, MarkColor));
        // Legend rows stack from the plot's top-right corner, 3.2 mm apart, each with a 5 mm
        // stroke in the series colour followed by its name.
        out.push_back(line(QLineF(plot.right() - 30, legendTop + 1.5, plot.right() - 25, legendTop + 1.5), s.color, 0.5));
        out.push_back(text(QRectF(plot.right() - 24, legendTop, 23, 3), s.name, Qt::AlignLeft | Qt::AlignVCenter));
        legendTop += 3.2;
    }
    return area.bottom();
}
