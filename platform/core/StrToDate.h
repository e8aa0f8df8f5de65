#pragma once

#include "FormatSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The platform's reading of a typed date (StrToDate): two or three numbers
// separated by the date separator, in the order of the short date format (day,
// month, year with the module's dd/mm/yyyy). Day and month take one or two
// digits, the year one, two or four. With two numbers the year is today's. A
// year of one or two digits gets the century of today's year less the
// TwoDigitYearCenturyWindow; with a window above 0, a year that then falls
// before that point moves on a hundred years, so it lies in the hundred years
// that start there. Anything else (blanks, other separators, a day the calendar
// does not have) is no date: false, and `date` is left alone.
inline bool TryStrToDate(const QString &text, QDate &date, const QDate &today = QDate::currentDate())
{
    const TFormatSettings &fs = FormatSettings();
    QString order; // 'd', 'm' and 'y' as the format has them
    for (const QChar c : fs.ShortDateFormat.toLower())
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    if (order.size() != 3)
        return false;

    const QStringList parts = text.split(fs.DateSeparator);
    if (parts.size() == 2)
        order.remove(QLatin1Char('y'));
    else if (parts.size() != 3)
        return false;

    int day = 0, month = 0, year = today.year();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const bool isYear = order[i] == QLatin1Char('y');
        const qsizetype digits = part.size();
        if (digits == 0 || digits > (isYear ? 4 : 2) || (isYear && digits == 3))
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const int n = part.toInt();
        if (order[i] == QLatin1Char('d'))
            day = n;
        else if (order[i] == QLatin1Char('m'))
            month = n;
        else if (digits > 2)
            year = n;
        else {
            const int pivot = today.year() - fs.TwoDigitYearCenturyWindow;
            year = pivot / 100 * 100 + n;
            if (fs.TwoDigitYearCenturyWindow > 0 && year < pivot)
                year += 100;
        }
    }
    const QDate read(year, month, day);
    if (!read.isValid())
        return false;
    date = read;
    return true;
}
