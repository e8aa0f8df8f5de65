/*
 * Rewrites three letters and four digits, joined by a dash, a space or nothing, as upper-case
 * letters, dash, digits.
 */
#include "PlacaComoGravada.h"

#include <QRegularExpression>

QString PlacaComoGravada(const QString &digitada)
{
    static const QRegularExpression placa(QStringLiteral("^([A-Za-z]{3})[- ]?([0-9]{4})$"));
    const QRegularExpressionMatch m = placa.match(digitada);
    return m.hasMatch() ? m.captured(1).toUpper() + QLatin1Char('-') + m.captured(2) : digitada;
}
