#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <span>

// Type descriptions the SOAP run-time reads instead of language RTTI: every bound
// data class, array, enumeration and scalar has one static, constant-initialised
// descriptor, and the registries key their entries by the descriptor's address.

class TRemotable;
class TDynArrayBase;
class TXMLDocument;
class TSoapValue;
struct TSoapXmlNode;

// An XML document held by counted reference (the schema part of a dataset result).
using IXMLDocument = std::shared_ptr<TXMLDocument>;

// Member flags: one bit set per data-class member, parameter and operation result.
using TMemberFlags = unsigned;
inline constexpr TMemberFlags IS_OPTN = 1; // may be absent (minOccurs 0)
inline constexpr TMemberFlags IS_UNBD = 2; // array written as repeated siblings, no wrapper
inline constexpr TMemberFlags IS_NLBL = 4; // may be sent as nil
inline constexpr TMemberFlags IS_UNQL = 8; // written without namespace
inline constexpr TMemberFlags IS_ATTR = 16;
inline constexpr TMemberFlags IS_TEXT = 32;
inline constexpr TMemberFlags IS_ANY = 64;
inline constexpr TMemberFlags IS_REF = 128; // reference to a global schema element
inline constexpr TMemberFlags IS_QUAL = 256;

enum class TSoapTypeKind { Scalar, Class, Array, Enumeration, XmlDocument };

enum class TXSScalar { String, Int, Long, Short, UnsignedByte, Double, Boolean, Decimal, DateTime, AnyType };

struct TSoapTypeInfo {
    TSoapTypeKind Kind;
    const char *Name; // binding name; for a built-in scalar its XML Schema name
};

// A built-in scalar, or a named alias of one (a simple type registered under its own name).
struct TScalarTypeInfo : TSoapTypeInfo {
    TXSScalar Scalar;
    const char *XSName; // XML Schema name of the underlying built-in type
};

struct TEnumTypeInfo : TSoapTypeInfo {
    std::span<const char *const> Values; // UTF-8 identifiers, ordinal order, letter for letter
};

struct TArrayTypeInfo : TSoapTypeInfo {
    const TSoapTypeInfo *ItemType;
};

// One member of a data class, in wire order.
struct TPropInfo {
    const char *Name;
    const TSoapTypeInfo *Type;
    TMemberFlags Flags;
    bool (*IsStored)(const TRemotable &); // the presence flag; null for required members
    TSoapValue (*Get)(const TRemotable &);
    void (*Read)(TRemotable &, const TSoapXmlNode &) = nullptr; // stores the element's value through the setter
};

struct TRemotableClassInfo : TSoapTypeInfo {
    const TRemotableClassInfo *Parent; // the type class an element class derives from, or null
    std::span<const TPropInfo> Props;  // own members only; an element class has none
    TRemotable *(*Create)();
};

// The built-in scalars of the mapping table.
inline constexpr TScalarTypeInfo XSString{{TSoapTypeKind::Scalar, "string"}, TXSScalar::String, "string"};
inline constexpr TScalarTypeInfo XSInt{{TSoapTypeKind::Scalar, "int"}, TXSScalar::Int, "int"};
inline constexpr TScalarTypeInfo XSLong{{TSoapTypeKind::Scalar, "long"}, TXSScalar::Long, "long"};
inline constexpr TScalarTypeInfo XSShort{{TSoapTypeKind::Scalar, "short"}, TXSScalar::Short, "short"};
inline constexpr TScalarTypeInfo XSUnsignedByte{{TSoapTypeKind::Scalar, "unsignedByte"},
                                                TXSScalar::UnsignedByte,
                                                "unsignedByte"};
inline constexpr TScalarTypeInfo XSDouble{{TSoapTypeKind::Scalar, "double"}, TXSScalar::Double, "double"};
inline constexpr TScalarTypeInfo XSBoolean{{TSoapTypeKind::Scalar, "boolean"}, TXSScalar::Boolean, "boolean"};
inline constexpr TScalarTypeInfo XSDecimalType{{TSoapTypeKind::Scalar, "decimal"}, TXSScalar::Decimal, "decimal"};
inline constexpr TScalarTypeInfo XSDateTimeType{{TSoapTypeKind::Scalar, "dateTime"}, TXSScalar::DateTime, "dateTime"};
inline constexpr TScalarTypeInfo XSAnyType{{TSoapTypeKind::Scalar, "anyType"}, TXSScalar::AnyType, "anyType"};
inline constexpr TSoapTypeInfo XSSchemaDocument{TSoapTypeKind::XmlDocument, "schema"};

inline const QString &XMLSchemaNamespace()
{
    static const QString ns = QStringLiteral("http://www.w3.org/2001/XMLSchema");
    return ns;
}

inline const QString &XMLSchemaInstanceNamespace()
{
    static const QString ns = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    return ns;
}
