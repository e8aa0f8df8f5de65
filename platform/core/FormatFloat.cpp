/*
 * Renders a number through a display format. The format is split at unquoted ';', the section for
 * the value's sign is chosen and parsed into prefix, digit pattern and suffix, and the magnitude
 * is rounded and laid out with FormatSettings' separators. The '-' is put back only outside the
 * negative section, and only when a nonzero digit remains.
 */
#include "FormatFloat.h"

#include "FormatSettings.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// One section of a format: the text before the number, the number's pattern
// and the text after it.
struct Section {
    QString prefix, suffix;
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool thousands = false;
    bool hasNumber = false;
};

// Splits a format at the separators that are not quoted.
QStringList splitSections(const QString &format)
{
    // Starts with one empty section, so a format without ';' yields exactly one; quote characters
    // stay in the section text for parseSection to read.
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

bool isNumberChar(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

Section parseSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    bool numberEnded = false;
    QChar quote;
    for (QChar c : text) {
        QString *literal = s.hasNumber ? &s.suffix : &s.prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        if (isQuote(c)) {
            quote = c;
            numberEnded = s.hasNumber;
            continue;
        }
        if (isNumberChar(c) && !numberEnded) {
            s.hasNumber = true;
            if (c == QLatin1Char(','))
                s.thousands = true;
            else if (c == QLatin1Char('.'))
                afterPoint = true;
            else if (afterPoint) {
                // Each digit after the point raises maxFrac, and a '0' pulls minFrac up to that
                // count, so "0.0#" gives minFrac 1 and maxFrac 2.
                ++s.maxFrac;
                if (c == QLatin1Char('0'))
                    s.minFrac = s.maxFrac;
            } else if (c == QLatin1Char('0')) {
                ++s.minInt;
            }
            continue;
        }
        // Once a literal follows the number, later pattern characters are copied as text: in "0.0
        // Cº" only "0.0" forms the number and " Cº" is the suffix.
        numberEnded = s.hasNumber;
        *literal += c;
    }
    return s;
}

QString groupThousands(const QString &digits, QChar separator)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before each digit that has a multiple of three digits left after it:
        // "1234567" becomes 1.234.567 with the default settings.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

QString formatNumber(const Section &s, double magnitude)
{
    const TFormatSettings &fs = FormatSettings();
    // Rounds to maxFrac places first, then drops trailing zeros beyond minFrac: "#,##0.0#" on 3.10
    // gives "3.10", then frac "1", then "3,1".
    const QString fixed = QString::number(magnitude, 'f', s.maxFrac);
    QString intPart = fixed.section(QLatin1Char('.'), 0, 0);
    QString frac = fixed.section(QLatin1Char('.'), 1);
    while (frac.size() > s.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // With no '0' before the point, a zero integer part disappears, so "#.##" on 0.5 gives ",5".
    if (intPart == QLatin1String("0") && s.minInt == 0)
        intPart.clear();
    while (intPart.size() < s.minInt)
        intPart.prepend(QLatin1Char('0'));
    if (s.thousands)
        intPart = groupThousands(intPart, fs.ThousandSeparator);
    return frac.isEmpty() ? intPart : intPart + fs.DecimalSeparator + frac;
}

// As printf's "%.15g". Whole numbers (codes, keys: most of a grid's cells)
// take the integer path; QString::number's precision mode is many times
// slower than both.
QString shortestText(double d)
{
    // Below 1e15 a whole double has at most 15 digits, so its integer text is the same as "%.15g"
    // would print.
    if (d == std::trunc(d) && std::abs(d) < 1e15)
        return QString::number(qint64(d));
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return shortestText(value).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    const QStringList sections = splitSections(format);
    QString chosen = sections[0];
    bool signInFormat = false;
    // A negative or zero section counts only when it is present and non-empty: with "0;;" a
    // negative value uses the first section, and its '-' is added below.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        chosen = sections[1];
        signInFormat = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        chosen = sections[2];
    }
    const Section s = parseSection(chosen);
    if (!s.hasNumber)
        return s.prefix;
    QString number = formatNumber(s, std::abs(value));
    // A value that rounds to nothing keeps no sign: -0.004 under "0.00" gives "0,00", not "-0,00".
    const bool showsDigit = std::any_of(number.begin(), number.end(),
                                        [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
    if (value < 0 && !signInFormat && showsDigit)
        number.prepend(QLatin1Char('-'));
    return s.prefix + number + s.suffix;
}
