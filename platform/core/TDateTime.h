#pragma once

#include <QDateTime>

// Dates travel as day counts since 1899-12-30 with the time of day as the fraction.
using TDateTime = double;

namespace DateTimeUtil {

inline const QDate &epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

inline TDateTime fromQDateTime(const QDateTime &dt)
{
    const qint64 days = epoch().daysTo(dt.date());
    const qint64 msecs = dt.time().msecsSinceStartOfDay();
    return double(days) + double(msecs) / 86400000.0;
}

inline QDateTime toQDateTime(TDateTime value)
{
    qint64 days = qint64(value);
    if (value < 0 && double(days) != value)
        days -= 1; // negative values count days back, with a positive time fraction
    double fraction = value - double(days);
    qint64 msecs = qint64(fraction * 86400000.0 + 0.5);
    if (msecs >= 86400000) {
        msecs -= 86400000;
        ++days;
    }
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

inline TDateTime Now() { return fromQDateTime(QDateTime::currentDateTime()); }

} // namespace DateTimeUtil
