#pragma once

#include "TRpItems.h"

#include <QColor>
#include <QString>
#include <vector>

// A line chart drawn with the report's own lines, boxes and texts, so that it
// looks the same in the preview, on paper and in a PDF. The x scale is any
// increasing number (a date as a day count, say); the item's box holds the
// plot, its value labels on the left and its x labels below.
class TRpChart : public TRpItem {
    Q_OBJECT
public:
    explicit TRpChart(TRpBand *band);

    struct Point {
        double x = 0, y = 0;
        bool marked = false; // drawn with a marker, never reduced away
    };
    struct Series {
        QString name;
        QColor color;
        std::vector<Point> points; // in x order
    };
    // A range of y values in force from x0 to x1, shaded behind the lines.
    struct Band {
        double x0 = 0, x1 = 0, low = 0, high = 0;
        QColor color;
    };
    struct XLabel {
        double x = 0;
        QString text;
    };

    std::vector<Series> Lines;
    std::vector<Band> Bands;
    std::vector<XLabel> XLabels;
    QColor MarkColor = Qt::red;
    QString EmptyText = QStringLiteral("Sem leituras no período"); // shown when no line has a point
    double ColumnMm = 0.5; // the finest detail drawn: at most four points per column

    double Print(const TRpPrintContext &context, double bandWidth, std::vector<TRpDrawCommand> &out) const override;

    // The points a line keeps on a plot of `columns` columns between x0 and
    // x1: in each column its first, lowest, highest and last point (what the
    // eye sees of it there), and every marked point.
    static std::vector<Point> Reduce(const std::vector<Point> &points, double x0, double x1, int columns);
};
