/*
 * Turns dates and field values into report texts. FormatDateTime walks the picture once: it copies
 * quoted parts as they are, groups each run of one letter (ignoring case) and replaces it with the
 * matching date or time part, using Brazilian Portuguese day and month names. FieldText picks the
 * formatter from the field's data type.
 */
#include "RpFormat.h"

#include "FormatFloat.h"
#include "FormatSettings.h"
#include "TField.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

bool isQuote(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); }

} // namespace

namespace Rp {

QString FormatDateTime(const QString &format, const QDateTime &value)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    bool lastWasHour = false;
    const int n = int(format.size());
    for (int i = 0; i < n;) {
        const QChar c = format.at(i);
        if (isQuote(c)) {
            // An unclosed quote copies the rest of the picture; for example "'h" gives "h".
            const int end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        int run = 1;
        // Case is ignored when counting a run, so "Dd" is a two-letter day and gives a padded day
        // number.
        while (i + run < n && format.at(i + run).toLower() == lower)
            ++run;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        bool wasHour = false;
        switch (lower.unicode()) {
        case 'd':
            out += run == 1   ? QString::number(date.day())
                   : run == 2 ? two(date.day())
                   : run == 3 ? brazil.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                              : brazil.dayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'm':
            // "m" and "mm" mean minutes only right after an hour run, or after a ':' or space that
            // follows one. At 14:05, "hh:mm" gives "14:05" while "dd/mm" gives the month; runs of
            // three or more letters are always month names.
            if (lastWasHour && run <= 2)
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            else
                out += run == 1   ? QString::number(date.month())
                       : run == 2 ? two(date.month())
                       : run == 3 ? brazil.monthName(date.month(), QLocale::ShortFormat)
                                  : brazil.monthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
            // "y" and "yy" give the year mod 100 padded to two digits, so a remainder of 5 shows
            // as "05". Three or more letters give the full year.
            out += run <= 2 ? two(date.year() % 100) : QString::number(date.year());
            break;
        case 'h':
            out += run == 1 ? QString::number(time.hour()) : two(time.hour());
            wasHour = true;
            break;
        case 'n':
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            break;
        case 's':
            out += run == 1 ? QString::number(time.second()) : two(time.second());
            break;
        case 'z':
            // "z" and "zz" give the milliseconds unpadded, while "zzz" and longer pad them to
            // three digits, so 7 ms gives "007".
            out += run >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'))
                            : QString::number(time.msec());
            break;
        default:
            // Any other character is copied as many times as it repeats.
            out += QString(run, c);
            // Any other separator, such as '/', clears the hour flag at the assignment below, so
            // "hh/mm" gives the month.
            if (c == QLatin1Char(':') || c.isSpace())
                wasHour = lastWasHour; // "hh:mm" and "hh mm" still mean minutes
            break;
        }
        lastWasHour = wasHour;
        i += run;
    }
    return out;
}

QString FieldText(const TField *field, const QString &displayFormat)
{
    // A missing field or a null value gives an empty text, whatever the format.
    if (!field || field->IsNull())
        return {};
    if (displayFormat.isEmpty())
        return field->AsString();
    // Integers are formatted as floats, and types not listed here ignore the display format.
    switch (field->DataType()) {
    case TFieldType::ftFloat:
    case TFieldType::ftInteger:
        return ::FormatFloat(displayFormat, field->AsFloat());
    case TFieldType::ftDateTime:
        return FormatDateTime(displayFormat, field->Value().toDateTime());
    default:
        return field->AsString();
    }
}

} // namespace Rp
