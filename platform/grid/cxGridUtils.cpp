/*
 * Scales column widths by largest-remainder rounding: each width's exact share of `total` is
 * floored, then the pixels still missing go one at a time to the widths with the largest dropped
 * fractions.
 */
#include "cxGridUtils.h"

#include "FormatSettings.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>

QVector<int> cxScaleWidths(const QVector<int> &widths, int total)
{
    QVector<int> out(widths.size(), 0);
    if (widths.isEmpty() || total <= 0)
        return out;
    qint64 sum = 0;
    for (int w : widths)
        sum += std::max(w, 0);
    QVector<double> exact(widths.size());
    for (int i = 0; i < widths.size(); ++i)
        exact[i] = sum > 0 ? double(std::max(widths[i], 0)) * total / double(sum) : double(total) / widths.size();
    int given = 0;
    for (int i = 0; i < widths.size(); ++i) {
        out[i] = int(std::floor(exact[i]));
        given += out[i];
    }
    QVector<int> order(widths.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return exact[a] - out[a] > exact[b] - out[b]; });
    // Each floor loses less than one pixel, so fewer than size() pixels are missing and the loop
    // ends within one pass over `order`.
    for (int k = 0; given < total; k = (k + 1) % int(order.size()), ++given)
        ++out[order[k]];
    return out;
}
