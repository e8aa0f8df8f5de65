/*
 * Turns wire names and texts from the definitions into C++ source spellings: identifiers, string
 * literals, member names and declarations. cppName is the base rule. memberIdentifier adds
 * class-level collisions on top of it. cppString and declare produce text pasted into generated
 * code.
 */
#include "CppNames.h"

#include <cctype>
#include <set>

namespace soapgen {

namespace {

const std::set<std::string> &cppKeywords()
{
    // Besides the C++ keywords, the set holds NULL and the words Qt may define as macros (emit,
    // signals, slots, foreach, forever).
    static const std::set<std::string> words = {
        "alignas",     "alignof",   "and",        "and_eq",    "asm",      "auto",         "bitand",
        "bitor",       "bool",      "break",      "case",      "catch",    "char",         "char8_t",
        "char16_t",    "char32_t",  "class",      "compl",     "concept",  "const",        "consteval",
        "constexpr",   "constinit", "const_cast", "continue",  "co_await", "co_return",    "co_yield",
        "decltype",    "default",   "delete",     "do",        "double",   "dynamic_cast", "else",
        "enum",        "explicit",  "export",     "extern",    "false",    "float",        "for",
        "friend",      "goto",      "if",         "inline",    "int",      "long",         "mutable",
        "namespace",   "new",       "noexcept",   "not",       "not_eq",   "nullptr",      "operator",
        "or",          "or_eq",     "private",    "protected", "public",   "register",     "reinterpret_cast",
        "requires",    "return",    "short",      "signed",    "sizeof",   "static",       "static_assert",
        "static_cast", "struct",    "switch",     "template",  "this",     "thread_local", "throw",
        "true",        "try",       "typedef",    "typeid",    "typename", "union",        "unsigned",
        "using",       "virtual",   "void",       "volatile",  "wchar_t",  "while",        "xor",
        "xor_eq",      "NULL",      "emit",       "signals",   "slots",    "foreach",      "forever"};
    return words;
}

} // namespace

std::string cppName(const std::string &name)
{
    std::string id;
    for (unsigned char c : name)
        id += (std::isalnum(c) || c == '_' || c >= 0x80) ? char(c) : '_';
    // An empty name or a leading digit gets an underscore prefix: "2via" gives "_2via", "" gives
    // "_".
    if (id.empty() || std::isdigit(static_cast<unsigned char>(id[0])))
        id = "_" + id;
    // The keyword check runs on the final id, e.g. "class" gives "class_"; a prefixed id starts
    // with '_' and never matches.
    if (cppKeywords().count(id))
        id += "_";
    return id;
}

std::string cppString(const std::string &text)
{
    std::string out = "\"";
    // Only quotes and backslashes are escaped; every other byte is copied unchanged.
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string memberIdentifier(const std::string &className, const std::string &member)
{
    static const std::set<std::string> reserved = {"StaticInfo", "ClassInfo", "Create", "Props"};
    const std::string id = cppName(member);
    // The suffix is added once, after cppName: a member named Create becomes Create_, and one
    // named like its class gets the same treatment.
    return (id == className || reserved.count(id)) ? id + "_" : id;
}

std::string declare(const std::string &type, const std::string &name)
{
    // A type ending in '&' or '*' is glued to the name: ("QString &", "v") gives "QString &v",
    // while ("int", "n") gives "int n".
    const bool glued = !type.empty() && (type.back() == '&' || type.back() == '*');
    return type + (glued ? "" : " ") + name;
}

} // namespace soapgen
