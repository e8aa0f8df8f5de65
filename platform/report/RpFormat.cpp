#include "RpFormat.h"

#include "FormatSettings.h"
#include "TField.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace {

bool isQuote(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); }

// Splits a picture at the separators that are not quoted.
QStringList splitSections(const QString &format)
{
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << QString();
            continue;
        }
        sections.last() += c;
    }
    return sections;
}

// One section of a number picture taken apart.
struct NumberPicture {
    QString prefix, suffix;
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

NumberPicture parsePicture(const QString &section)
{
    NumberPicture p;
    bool inDigits = false, afterDigits = false, afterPoint = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterDigits || inDigits ? p.suffix : p.prefix) += c;
            continue;
        }
        if (isQuote(c)) {
            quote = c;
            if (inDigits) {
                inDigits = false;
                afterDigits = true;
            }
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        const bool structural = placeholder || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (structural && !afterDigits) {
            inDigits = true;
            if (c == QLatin1Char('.'))
                afterPoint = true;
            else if (c == QLatin1Char(','))
                p.thousands = p.thousands || !afterPoint;
            else if (afterPoint) {
                ++p.maxDecimals;
                if (c == QLatin1Char('0'))
                    p.minDecimals = p.maxDecimals;
            } else if (c == QLatin1Char('0'))
                ++p.minInteger;
            continue;
        }
        if (inDigits) {
            inDigits = false;
            afterDigits = true;
        }
        (afterDigits ? p.suffix : p.prefix) += c;
    }
    return p;
}

QString groupThousands(const QString &digits, QChar separator)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

QString formatWith(const NumberPicture &p, double magnitude)
{
    const TFormatSettings &fs = FormatSettings();
    QString fixed = QString::number(magnitude, 'f', p.maxDecimals);
    QString integer = fixed.section(QLatin1Char('.'), 0, 0);
    QString decimals = p.maxDecimals > 0 ? fixed.section(QLatin1Char('.'), 1, 1) : QString();
    while (decimals.size() > p.minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    if (integer == QLatin1String("0") && p.minInteger == 0)
        integer.clear();
    while (integer.size() < p.minInteger)
        integer.prepend(QLatin1Char('0'));
    if (p.thousands)
        integer = groupThousands(integer, fs.ThousandSeparator);
    QString number = integer;
    if (!decimals.isEmpty())
        number += fs.DecimalSeparator + decimals;
    return p.prefix + number + p.suffix;
}

bool roundsToZero(double magnitude, int decimals)
{
    return QString::number(magnitude, 'f', decimals).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty();
}

} // namespace

namespace Rp {

QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty()) {
        QString s = QString::number(value, 'g', 15);
        return s.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    }
    const QStringList sections = splitSections(format);
    const NumberPicture positive = parsePicture(sections.at(0));
    if (value == 0 && sections.size() > 2 && !sections.at(2).isEmpty())
        return formatWith(parsePicture(sections.at(2)), 0);
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty())
        return formatWith(parsePicture(sections.at(1)), -value);
    const QString text = formatWith(positive, std::fabs(value));
    const bool negative = value < 0 && !roundsToZero(-value, positive.maxDecimals);
    return negative ? QStringLiteral("-") + text : text;
}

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
            const int end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        int run = 1;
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
            if (lastWasHour && run <= 2)
                out += run == 1 ? QString::number(time.minute()) : two(time.minute());
            else
                out += run == 1   ? QString::number(date.month())
                       : run == 2 ? two(date.month())
                       : run == 3 ? brazil.monthName(date.month(), QLocale::ShortFormat)
                                  : brazil.monthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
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
            out += run >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) : QString::number(time.msec());
            break;
        default:
            out += QString(run, c);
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
    if (!field || field->IsNull())
        return {};
    if (displayFormat.isEmpty())
        return field->AsString();
    switch (field->DataType()) {
    case TFieldType::ftFloat:
    case TFieldType::ftInteger:
        return FormatFloat(displayFormat, field->AsFloat());
    case TFieldType::ftDateTime:
        return FormatDateTime(displayFormat, field->Value().toDateTime());
    default:
        return field->AsString();
    }
}

} // namespace Rp
