#pragma once

#include <QString>
#include <QVector>

// Widths scaled to fill `total` exactly, each in proportion to its share; the
// pixels lost to rounding go to the widths that lost the most. All-zero widths
// share `total` equally.
QVector<int> cxScaleWidths(const QVector<int> &widths, int total);
