#pragma once

#include <QChar>
#include <QString>

// The module's locale settings: Brazilian Portuguese conventions, with the short
// date format set once at load.
struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy"); // Delphi notation
    QChar DateSeparator = QLatin1Char('/');
    int TwoDigitYearCenturyWindow = 50; // see TryStrToDate
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');

    // The short date format in Qt's notation (mm = month, nn = minutes in Delphi).
    QString QtShortDateFormat() const
    {
        QString f = ShortDateFormat;
        f.replace(QStringLiteral("mm"), QStringLiteral("MM"));
        f.replace(QLatin1Char('m'), QLatin1Char('M'));
        return f;
    }
};

inline TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}
