/*
 * Converts between QDateTime values and the xsd:dateTime lexical form, with millisecond precision.
 */
#include "TXSDateTime.h"

#include "ESOAPError.h"

QString TXSDateTime::NativeToXS() const
{
    if (!value_.isValid())
        throw ESOAPConvertError(QStringLiteral("Data e hora inválida"));
    if (value_.timeSpec() == Qt::LocalTime)
        return value_.toOffsetFromUtc(value_.offsetFromUtc()).toString(Qt::ISODateWithMs);
    return value_.toString(Qt::ISODateWithMs);
}

void TXSDateTime::XSToNative(const QString &text)
{
    // Surrounding whitespace is dropped before parsing; on failure the previous value stays.
    const QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw ESOAPConvertError(QStringLiteral("'%1' não é uma data e hora válida").arg(text));
    value_ = parsed;
}
