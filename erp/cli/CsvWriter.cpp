/*
 * Turns values into RFC 4180 text. Record applies Field to variants and Text to plain strings,
 * Field sends anything not a number or date through Text, Text adds the formula guard, and Quoted
 * adds quotes only when a field needs them.
 */
#include "CsvWriter.h"

#include <QDateTime>
#include <QLocale>

QString CsvWriter::Quoted(const QString &text)
{
    const bool precisa = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                         || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!precisa)
        return text;
    QString t = text;
    // Example: a,"b" becomes "a,""b""" with each quote doubled and the whole field wrapped.
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString CsvWriter::Text(const QString &text)
{
    // A spreadsheet opening the file would run such a cell; the apostrophe keeps it text.
    static const QString formula = QStringLiteral("=+-@\t\r");
    // The text "-5" becomes '-5. The text "=1,2" becomes "'=1,2", quoted because of its comma.
    if (!text.isEmpty() && formula.contains(text.front()))
        return Quoted(QLatin1Char('\'') + text);
    return Quoted(text);
}

QString CsvWriter::Field(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest text that reads back as the same number: fixed notation, a point.
        return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default:
        return Text(value.toString());
    }
}

QByteArray CsvWriter::Record(const QStringList &texts)
{
    QStringList campos;
    campos.reserve(texts.size());
    for (const QString &t : texts)
        campos << Text(t);
    return (campos.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray CsvWriter::Record(const QVariantList &values)
{
    QStringList campos;
    campos.reserve(values.size());
    for (const QVariant &v : values)
        campos << Field(v);
    return (campos.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}
