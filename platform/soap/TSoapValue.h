#pragma once

#include "SoapTypes.h"

#include <QString>
#include <QVariant>

#include <concepts>
#include <memory>

class TXSDecimal;
class TXSDateTime;

// One value as the XML writer sees it: the lexical text of a scalar or enumeration,
// a data object, an array, a variant (anyType) or an XML document; or nothing.
class TSoapValue {
public:
    enum class Kind { Null, Text, Object, Array, Variant, Document };

    TSoapValue() = default;
    static TSoapValue Text(QString text);
    static TSoapValue Object(const TRemotable *object);
    static TSoapValue Array(const TDynArrayBase &array);
    static TSoapValue Variant(QVariant value);
    static TSoapValue Document(IXMLDocument document);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    const QString &text() const { return text_; }
    const TRemotable *object() const { return object_; }
    const TDynArrayBase *array() const { return array_; }
    const QVariant &variant() const { return variant_; }
    const IXMLDocument &document() const { return document_; }

private:
    Kind kind_ = Kind::Null;
    QString text_;
    const TRemotable *object_ = nullptr;
    const TDynArrayBase *array_ = nullptr;
    QVariant variant_;
    IXMLDocument document_;
};

// The XML Schema lexical forms of the scalars.
TSoapValue SoapValueOf(const QString &value);
TSoapValue SoapValueOf(int value);
TSoapValue SoapValueOf(qint64 value);
TSoapValue SoapValueOf(qint16 value);
TSoapValue SoapValueOf(quint8 value);
TSoapValue SoapValueOf(double value);
TSoapValue SoapValueOf(bool value);
TSoapValue SoapValueOf(const QVariant &value);
TSoapValue SoapValueOf(const IXMLDocument &value);
TSoapValue SoapValueOf(const TXSDecimal *value);  // null: no value
TSoapValue SoapValueOf(const TXSDateTime *value); // null: no value
TSoapValue SoapValueOf(const TRemotable *value);  // null: no value
TSoapValue SoapValueOf(const TDynArrayBase &value);
TSoapValue SoapValueOf(const std::unique_ptr<TXSDecimal> &value);
TSoapValue SoapValueOf(const std::unique_ptr<TXSDateTime> &value);

template <std::derived_from<TRemotable> T>
TSoapValue SoapValueOf(const std::unique_ptr<T> &value)
{
    return SoapValueOf(static_cast<const TRemotable *>(value.get()));
}

// An enumeration value by ordinal; raises ESOAPConvertError outside the enumeration.
TSoapValue EnumSoapValue(const TEnumTypeInfo &type, int ordinal);
