/*
 * Defines the fixed table of built-in scalars, each row naming the definition type, its descriptor
 * and the C++ spellings the writer emits for a member field, getter, setter, in-parameter and
 * result, and looks a name up in it.
 */
#include "Scalars.h"

namespace soapgen {

const std::vector<Scalar> &scalars()
{
    // A function-local static built on first use, so the pointers findScalar returns stay valid;
    // only decimal and dateTime are owned objects, held as std::unique_ptr.
    static const std::vector<Scalar> list = {
        {"string", "XSString", "QString", "const QString &", "const QString &", "const QString &", "QString", false},
        {"widestring", "XSString", "QString", "const QString &", "const QString &", "const QString &", "QString",
         false},
        {"int", "XSInt", "int", "int", "int", "int", "int", false},
        {"long", "XSLong", "qint64", "qint64", "qint64", "qint64", "qint64", false},
        {"short", "XSShort", "qint16", "qint16", "qint16", "qint16", "qint16", false},
        {"unsignedByte", "XSUnsignedByte", "quint8", "quint8", "quint8", "quint8", "quint8", false},
        {"double", "XSDouble", "double", "double", "double", "double", "double", false},
        {"boolean", "XSBoolean", "bool", "bool", "bool", "bool", "bool", false},
        {"decimal", "XSDecimalType", "std::unique_ptr<TXSDecimal>", "TXSDecimal *", "std::unique_ptr<TXSDecimal>",
         "const TXSDecimal *", "std::unique_ptr<TXSDecimal>", true},
        {"dateTime", "XSDateTimeType", "std::unique_ptr<TXSDateTime>", "TXSDateTime *", "std::unique_ptr<TXSDateTime>",
         "const TXSDateTime *", "std::unique_ptr<TXSDateTime>", true},
        {"anyType", "XSAnyType", "QVariant", "const QVariant &", "const QVariant &", "const QVariant &", "QVariant",
         false},
        {"schema", "XSSchemaDocument", "IXMLDocument", "const IXMLDocument &", "IXMLDocument", "const IXMLDocument &",
         "IXMLDocument", false},
    };
    return list;
}

const Scalar *findScalar(const std::string &name)
{
    // Exact, case-sensitive match in table order; null means the name is no built-in scalar.
    for (const Scalar &s : scalars())
        if (name == s.name)
            return &s;
    return nullptr;
}

} // namespace soapgen
