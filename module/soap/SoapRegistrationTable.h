#pragma once

#include "IInvokable.h"
#include "SoapTypes.h"

#include <span>

class TSoapSettings;

// A binding unit's registrations as constant data: the generator writes one table
// per unit (rows of string literals, numbers and descriptor addresses) and
// RegisterSoapTable walks it, making one registry call per row in row order.
// Texts (namespaces, SOAP actions) are built once per walk from their terms;
// rows refer to them by index, -1 meaning none.
namespace SoapTable {

// One part of a text: a literal, a deployment setting, or an earlier text of the table.
enum class TermKind : unsigned char { Literal, Setting, Text };

struct Term {
    TermKind Kind;
    const char *Literal; // UTF-8, for Literal
    int Index;           // the SoapSetting, or the text, for the others
};

// A text: its terms, joined.
struct Text {
    int FirstTerm;
    int TermCount;
};

// RegisterInterface, RegisterDefaultSOAPAction, and RegisterInvokeOptions when document style.
struct Interface {
    const TIntfInfo *Info;
    int Namespace;
    const char *Encoding; // "" registers none
    int Action;
    bool Document;
};

// RegisterMethodInfo when HasMethodInfo, then one RegisterParamInfo per parameter row.
struct Operation {
    const TIntfInfo *Info;
    const char *Name;
    bool HasMethodInfo;
    const char *ReturnName; // "" for none
    TMemberFlags Flags;
    int FirstParam;
    int ParamCount;
};

struct Param {
    const char *Name;
    int Namespace;    // -1: no Namespace attribute
    const char *Item; // "" for no ArrayItemName attribute
    TMemberFlags Flags;
};

// RegisterXSClass (then one RegisterExternalPropName per item-name row) or RegisterXSInfo.
enum class TypeKind : unsigned char { Class, Info };

struct Type {
    TypeKind Kind;
    const TSoapTypeInfo *Info; // a TRemotableClassInfo for Class
    int Namespace;
    const char *Name;
    const char *ExternalName; // "" when the XML name is the binding name
    int FirstItemName;
    int ItemNameCount;
};

// The item element name of an array member.
struct ItemName {
    const char *Member;
    const char *Item;
};

} // namespace SoapTable

struct TSoapRegistrationTable {
    std::span<const SoapTable::Term> Terms;
    std::span<const SoapTable::Text> Texts;
    std::span<const SoapTable::Interface> Interfaces;
    std::span<const SoapTable::Operation> Operations;
    std::span<const SoapTable::Param> Params;
    std::span<const SoapTable::Type> Types;
    std::span<const SoapTable::ItemName> ItemNames;
};

// Interfaces first, then operations with their parameters, then types with their item names.
void RegisterSoapTable(const TSoapRegistrationTable &table, const TSoapSettings &settings);
