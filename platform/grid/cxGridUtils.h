#pragma once

#include <QString>
#include <QVector>

// Widths scaled to fill `total` exactly, each in proportion to its share; the
// pixels lost to rounding go to the widths that lost the most. All-zero widths
// share `total` equally.
QVector<int> cxScaleWidths(const QVector<int> &widths, int total);

// A number formatted by a display format such as "Total:,0" or "#,##0.00":
// '0' a digit always shown, '#' a digit shown when significant, '.' the decimal
// point, ',' anywhere in the number switches thousands grouping on, text around
// the number (also in quotes) is kept as written; "pos;neg;zero" sections as
// usual. Separators are the module's (decimal comma, thousands point).
QString cxFormatFloat(const QString &format, double value);
