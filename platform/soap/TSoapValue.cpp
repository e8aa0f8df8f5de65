/*
 * Builds TSoapValue instances, the form in which values reach the XML writer, and maps each scalar
 * type to its XML Schema lexical text. The factories fall back to the Null kind for absent input:
 * a null object pointer, an invalid or null variant, or an empty document. Callers therefore test
 * isNull rather than checking each source type.
 */
#include "TSoapValue.h"

#include "ESOAPError.h"
#include "TRemotable.h"
#include "TXSDateTime.h"
#include "TXSDecimal.h"

#include <QLocale>

#include <cmath>

TSoapValue TSoapValue::Text(QString text)
{
    TSoapValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(text);
    return v;
}

TSoapValue TSoapValue::Object(const TRemotable *object)
{
    TSoapValue v;
    if (object) {
        v.kind_ = Kind::Object;
        v.object_ = object;
    }
    return v;
}

TSoapValue TSoapValue::Array(const TDynArrayBase &array)
{
    TSoapValue v;
    v.kind_ = Kind::Array;
    v.array_ = &array;
    return v;
}

TSoapValue TSoapValue::Variant(QVariant value)
{
    TSoapValue v;
    if (value.isValid() && !value.isNull()) {
        v.kind_ = Kind::Variant;
        v.variant_ = std::move(value);
    }
    return v;
}

TSoapValue TSoapValue::Document(IXMLDocument document)
{
    TSoapValue v;
    if (document) {
        v.kind_ = Kind::Document;
        v.document_ = std::move(document);
    }
    return v;
}

TSoapValue SoapValueOf(const QString &value) { return TSoapValue::Text(value); }
TSoapValue SoapValueOf(int value) { return TSoapValue::Text(QString::number(value)); }
TSoapValue SoapValueOf(qint64 value) { return TSoapValue::Text(QString::number(value)); }
TSoapValue SoapValueOf(qint16 value) { return TSoapValue::Text(QString::number(value)); }
TSoapValue SoapValueOf(quint8 value) { return TSoapValue::Text(QString::number(value)); }

TSoapValue SoapValueOf(double value)
{
    if (std::isnan(value))
        return TSoapValue::Text(QStringLiteral("NaN"));
    if (std::isinf(value))
        return TSoapValue::Text(value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    // Infinities and NaN use the XML Schema spellings that SoapRead(double) accepts. Other values
    // get the shortest text that reads back to the same double, so 0.1 is written as "0.1".
    return TSoapValue::Text(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

TSoapValue SoapValueOf(bool value)
{
    return TSoapValue::Text(value ? QStringLiteral("true") : QStringLiteral("false"));
}
TSoapValue SoapValueOf(const QVariant &value) { return TSoapValue::Variant(value); }
TSoapValue SoapValueOf(const IXMLDocument &value) { return TSoapValue::Document(value); }

// Decimal and date-time objects supply their own lexical form through NativeToXS; a missing object
// gives a Null value, not empty text.
TSoapValue SoapValueOf(const TXSDecimal *value) { return value ? TSoapValue::Text(value->NativeToXS()) : TSoapValue(); }

TSoapValue SoapValueOf(const TXSDateTime *value)
{
    return value ? TSoapValue::Text(value->NativeToXS()) : TSoapValue();
}

TSoapValue SoapValueOf(const TRemotable *value) { return TSoapValue::Object(value); }
TSoapValue SoapValueOf(const TDynArrayBase &value) { return TSoapValue::Array(value); }
TSoapValue SoapValueOf(const std::unique_ptr<TXSDecimal> &value) { return SoapValueOf(value.get()); }
TSoapValue SoapValueOf(const std::unique_ptr<TXSDateTime> &value) { return SoapValueOf(value.get()); }

TSoapValue EnumSoapValue(const TEnumTypeInfo &type, int ordinal)
{
    // The ordinal indexes Values directly: for an enumeration with three values, 0 to 2 give their
    // names, while 3 or -1 raise ESOAPConvertError.
    if (ordinal < 0 || std::size_t(ordinal) >= type.Values.size())
        throw ESOAPConvertError(
            QStringLiteral("Valor %1 fora da enumeração %2").arg(ordinal).arg(QString::fromUtf8(type.Name)));
    return TSoapValue::Text(QString::fromUtf8(type.Values[std::size_t(ordinal)]));
}
