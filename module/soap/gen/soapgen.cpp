// soapgen: turns the SOAP binding definitions (*.soapdef) into C++.
//
//   soapgen [--library-parts N] <output folder> <settings.soapdef> <unit.soapdef>...
//
// For every unit it writes <Unit>.h (interfaces, data classes, arrays,
// enumerations) and <Unit>.cpp (the static type descriptions, the unit's
// registration table and its Register function). A library's types go to
// <Lib>Types.h/.cpp and its data classes to N parts, <Lib>Part1.h/.cpp...,
// so no one file has to hold them all; <Lib>.h includes everything. From the
// settings file it writes SoapSettingIds.h. The grammar is described in
// module/soap/README.md. Any error stops the build with the file and line at fault.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Errors and tokens

struct DefError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Location {
    std::string file;
    int line = 0;
};

[[noreturn]] void fail(const Location &at, const std::string &message)
{
    throw DefError(at.file + ":" + std::to_string(at.line) + ": " + message);
}

enum class Tok { Word, String, Guid, Punct };

struct Token {
    Tok kind;
    std::string text;
};

struct Line {
    Location at;
    std::vector<Token> tokens;
};

bool isWordByte(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '.' || c == '-' || c >= 0x80;
}

std::vector<Token> tokenize(const std::string &text, const Location &at)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '"') {
            std::string value;
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size())
                    ++i;
                value += text[i++];
            }
            if (i >= text.size())
                fail(at, "unterminated string");
            ++i;
            tokens.push_back({Tok::String, value});
        } else if (c == '{') {
            const std::size_t close = text.find('}', i);
            if (close == std::string::npos)
                fail(at, "unterminated interface identifier");
            tokens.push_back({Tok::Guid, text.substr(i, close - i + 1)});
            i = close + 1;
        } else if (std::string("():,=+").find(char(c)) != std::string::npos) {
            tokens.push_back({Tok::Punct, std::string(1, char(c))});
            ++i;
        } else if (isWordByte(c)) {
            std::size_t j = i;
            while (j < text.size() && isWordByte(static_cast<unsigned char>(text[j])))
                ++j;
            tokens.push_back({Tok::Word, text.substr(i, j - i)});
            i = j;
        } else {
            fail(at, std::string("unexpected character '") + char(c) + "'");
        }
    }
    return tokens;
}

// Physical lines without comments, joined while a parenthesis is open.
std::vector<Line> readLines(const fs::path &path)
{
    std::ifstream in(path);
    if (!in)
        throw DefError("cannot read " + path.string());
    std::vector<Line> lines;
    std::string physical, pending;
    int number = 0, pendingStart = 0, depth = 0;
    while (std::getline(in, physical)) {
        ++number;
        bool quoted = false;
        std::string kept;
        for (char c : physical) {
            if (c == '"')
                quoted = !quoted;
            if (c == '#' && !quoted)
                break;
            if (!quoted && c == '(')
                ++depth;
            if (!quoted && c == ')')
                --depth;
            kept += c;
        }
        if (pending.empty())
            pendingStart = number;
        pending += kept + " ";
        if (depth > 0)
            continue;
        const Location at{path.string(), pendingStart};
        if (depth < 0)
            fail(at, "unbalanced ')'");
        auto tokens = tokenize(pending, at);
        if (!tokens.empty())
            lines.push_back({at, std::move(tokens)});
        pending.clear();
    }
    if (depth != 0)
        fail({path.string(), pendingStart}, "unbalanced '('");
    return lines;
}

// Reads one logical line token by token.
class Cursor {
public:
    explicit Cursor(const Line &line) : line_(line) {}
    const Location &at() const { return line_.at; }
    bool done() const { return pos_ >= line_.tokens.size(); }
    const Token *peek() const { return done() ? nullptr : &line_.tokens[pos_]; }
    bool peekPunct(const char *p) const { return peek() && peek()->kind == Tok::Punct && peek()->text == p; }
    bool peekWord(const char *w) const { return peek() && peek()->kind == Tok::Word && peek()->text == w; }

    std::string word(const char *what)
    {
        if (!peek() || peek()->kind != Tok::Word)
            fail(at(), std::string("expected ") + what);
        return line_.tokens[pos_++].text;
    }
    std::string string(const char *what)
    {
        if (!peek() || peek()->kind != Tok::String)
            fail(at(), std::string("expected ") + what + " in double quotes");
        return line_.tokens[pos_++].text;
    }
    std::string guid()
    {
        if (!peek() || peek()->kind != Tok::Guid)
            fail(at(), "expected {interface identifier}");
        return line_.tokens[pos_++].text;
    }
    void punct(const char *p)
    {
        if (!peekPunct(p))
            fail(at(), std::string("expected '") + p + "'");
        ++pos_;
    }
    bool acceptPunct(const char *p)
    {
        if (!peekPunct(p))
            return false;
        ++pos_;
        return true;
    }
    bool acceptWord(const char *w)
    {
        if (!peekWord(w))
            return false;
        ++pos_;
        return true;
    }
    unsigned number(const char *what)
    {
        const std::string text = word(what);
        if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit))
            fail(at(), std::string("expected ") + what + " as a number");
        return unsigned(std::stoul(text));
    }
    void end()
    {
        if (!done())
            fail(at(), "unexpected '" + peek()->text + "'");
    }

private:
    const Line &line_;
    std::size_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Model

// A text made of literals, settings and namespace names joined with '+'.
struct Term {
    enum Kind { Literal, Setting, Namespace } kind;
    std::string text;
};
using Expr = std::vector<Term>;

struct Setting {
    std::string name;
    std::string defaultValue;
};

struct Param {
    std::string name;
    std::string type;
    enum Direction { In, InOut, Out } direction = In;
};

struct ParamReg {
    std::string name;
    std::optional<Expr> ns;
    std::string item;
    unsigned flags = 0;
};

struct MethodReg {
    std::string returnName;
    unsigned flags = 0;
};

struct Operation {
    Location at;
    std::string name;
    std::vector<Param> params;
    std::string result; // empty: procedure
    std::optional<MethodReg> method;
    std::vector<ParamReg> paramRegs; // as written
};

struct Interface {
    Location at;
    std::string name;
    std::string guid;
    std::optional<Expr> ns;
    std::optional<std::string> encoding;
    std::optional<Expr> action;
    bool document = false;
    std::vector<Operation> ops;
};

struct Member {
    Location at;
    std::string name;
    std::string type;
    unsigned flags = 0;
    std::string item;
};

enum class DeclKind { Class, Element, Array, Enum, Alias };

struct Decl {
    Location at;
    DeclKind kind;
    std::string owner;           // the unit (or library) that declares it: its C++ namespace
    std::string xmlName;
    std::string binding;
    Expr ns;
    std::vector<Member> members; // Class
    std::string parent;          // Element: the type class's binding name
    bool elementOfPrevious = false; // Element written as 'class ... element'
    std::string itemType;        // Array
    std::vector<std::string> values; // Enum
    std::string scalar;          // Alias
    int part = -1;               // a library's data class or element class: its part, from 0
};

// A type of a library that a unit registers ('register' line).
struct SharedType {
    Location at;
    std::string binding;
};

struct Unit {
    std::string name;
    std::string file;
    bool library = false; // shared types only: no interfaces, registered by the units that use them
    std::vector<std::pair<std::string, Expr>> namespaces; // a used library's come first
    std::vector<Interface> interfaces;
    std::vector<Decl> decls;
    std::vector<const Unit *> uses;
    std::vector<SharedType> registers;
};

// ---------------------------------------------------------------------------
// Built-in scalars

struct Scalar {
    const char *name;
    const char *info;      // run-time descriptor
    const char *field;     // C++ type of a member
    const char *getter;    // getter's return type
    const char *setter;    // setter's parameter type
    const char *inParam;   // by-value parameter type
    const char *result;    // result type
    bool object;           // owned object (freed by the data object)
};

const std::vector<Scalar> &scalars()
{
    static const std::vector<Scalar> list = {
        {"string", "XSString", "QString", "const QString &", "const QString &", "const QString &", "QString", false},
        {"widestring", "XSString", "QString", "const QString &", "const QString &", "const QString &", "QString", false},
        {"int", "XSInt", "int", "int", "int", "int", "int", false},
        {"long", "XSLong", "qint64", "qint64", "qint64", "qint64", "qint64", false},
        {"short", "XSShort", "qint16", "qint16", "qint16", "qint16", "qint16", false},
        {"unsignedByte", "XSUnsignedByte", "quint8", "quint8", "quint8", "quint8", "quint8", false},
        {"double", "XSDouble", "double", "double", "double", "double", "double", false},
        {"boolean", "XSBoolean", "bool", "bool", "bool", "bool", "bool", false},
        {"decimal", "XSDecimalType", "std::unique_ptr<TXSDecimal>", "TXSDecimal *", "std::unique_ptr<TXSDecimal>",
         "const TXSDecimal *", "std::unique_ptr<TXSDecimal>", true},
        {"dateTime", "XSDateTimeType", "std::unique_ptr<TXSDateTime>", "TXSDateTime *",
         "std::unique_ptr<TXSDateTime>", "const TXSDateTime *", "std::unique_ptr<TXSDateTime>", true},
        {"anyType", "XSAnyType", "QVariant", "const QVariant &", "const QVariant &", "const QVariant &", "QVariant", false},
        {"schema", "XSSchemaDocument", "IXMLDocument", "const IXMLDocument &", "IXMLDocument", "const IXMLDocument &",
         "IXMLDocument", false},
    };
    return list;
}

const Scalar *findScalar(const std::string &name)
{
    for (const Scalar &s : scalars())
        if (name == s.name)
            return &s;
    return nullptr;
}

const std::set<std::string> &cppKeywords()
{
    static const std::set<std::string> words = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
        "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
        "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
        "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
        "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
        "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
        "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
        "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while", "xor", "xor_eq", "NULL", "emit", "signals", "slots", "foreach", "forever"};
    return words;
}

// A valid C++ identifier for a wire name; the wire name itself stays untouched.
std::string cppName(const std::string &name)
{
    std::string id;
    for (unsigned char c : name)
        id += (std::isalnum(c) || c == '_' || c >= 0x80) ? char(c) : '_';
    if (id.empty() || std::isdigit(static_cast<unsigned char>(id[0])))
        id = "_" + id;
    if (cppKeywords().count(id))
        id += "_";
    return id;
}

std::string cppString(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A member's C++ name: it may not be its class's name (that would be a
// constructor) nor a name the generated class uses itself.
std::string memberIdentifier(const std::string &className, const std::string &member)
{
    static const std::set<std::string> reserved = {"StaticInfo", "ClassInfo", "Create", "Props"};
    const std::string id = cppName(member);
    return (id == className || reserved.count(id)) ? id + "_" : id;
}

// "type name", without a blank after a trailing '&' or '*'.
std::string declare(const std::string &type, const std::string &name)
{
    const bool glued = !type.empty() && (type.back() == '&' || type.back() == '*');
    return type + (glued ? "" : " ") + name;
}

// ---------------------------------------------------------------------------
// Parsing

std::vector<Setting> parseSettings(const fs::path &path)
{
    std::vector<Setting> settings;
    std::set<std::string> seen;
    for (const Line &line : readLines(path)) {
        Cursor c(line);
        if (!c.acceptWord("setting"))
            fail(c.at(), "expected 'setting NAME \"default\"'");
        Setting s{c.word("setting name"), c.string("default value")};
        c.end();
        if (!seen.insert(s.name).second)
            fail(c.at(), "setting " + s.name + " declared twice");
        settings.push_back(s);
    }
    return settings;
}

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, hexadecimal digits.
bool wellFormedGuid(const std::string &guid)
{
    static const std::string shape = "{........-....-....-....-............}";
    if (guid.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '.' ? !std::isxdigit(static_cast<unsigned char>(guid[i])) : guid[i] != shape[i])
            return false;
    return true;
}

class UnitParser {
public:
    UnitParser(const fs::path &path, const std::vector<Setting> &settings,
               const std::map<std::string, const Unit *> &libraries)
        : path_(path), libraries_(libraries)
    {
        for (const Setting &s : settings)
            settings_.insert(s.name);
    }

    Unit parse()
    {
        unit_.file = path_.filename().string();
        for (const Line &line : readLines(path_)) {
            Cursor c(line);
            if (interface_)
                interfaceLine(c);
            else if (class_)
                memberLine(c);
            else
                topLine(c);
        }
        if (interface_ || class_)
            fail(blockStart_, "missing 'end'");
        if (unit_.name.empty())
            fail({path_.string(), 1}, "missing 'unit' line");
        if (unit_.library && !unit_.interfaces.empty())
            fail(unit_.interfaces.front().at, "a library declares types only");
        if (unit_.library && !unit_.registers.empty())
            fail(unit_.registers.front().at, "a library registers nothing itself");
        for (Decl &d : unit_.decls)
            d.owner = unit_.name;
        return unit_;
    }

private:
    Expr expr(Cursor &c)
    {
        Expr e;
        do {
            if (c.peek() && c.peek()->kind == Tok::String) {
                e.push_back({Term::Literal, c.string("text")});
            } else {
                const std::string name = c.word("namespace, setting or text");
                if (settings_.count(name))
                    e.push_back({Term::Setting, name});
                else if (namespaceNames_.count(name))
                    e.push_back({Term::Namespace, name});
                else
                    fail(c.at(), "unknown namespace or setting '" + name + "'");
            }
        } while (c.acceptPunct("+"));
        return e;
    }

    void topLine(Cursor &c)
    {
        const std::string keyword = c.word("a declaration");
        const bool head = keyword == "unit" || keyword == "library";
        if (!head && unit_.name.empty())
            fail(c.at(), "the first line must be 'unit NAME' or 'library NAME'");
        if (head) {
            if (!unit_.name.empty())
                fail(c.at(), "one unit per file");
            unit_.library = keyword == "library";
            unit_.name = c.word("unit name");
            if (unit_.name + ".soapdef" != unit_.file)
                fail(c.at(), keyword + " " + unit_.name + " must live in " + unit_.name + ".soapdef");
            c.end();
        } else if (keyword == "use") {
            const std::string name = c.word("library name");
            c.end();
            auto it = libraries_.find(name);
            if (it == libraries_.end())
                fail(c.at(), "unknown library '" + name + "' (give its file before the units that use it)");
            if (!unit_.interfaces.empty() || !unit_.decls.empty())
                fail(c.at(), "'use' comes before the unit's interfaces and types");
            for (const auto &[alias, e] : it->second->namespaces) {
                namespaceNames_.insert(alias);
                unit_.namespaces.push_back({alias, e});
            }
            unit_.uses.push_back(it->second);
        } else if (keyword == "register") {
            if (c.done())
                fail(c.at(), "expected the types to register");
            while (!c.done())
                unit_.registers.push_back({c.at(), c.word("type name")});
        } else if (keyword == "namespace") {
            const std::string name = c.word("namespace name");
            c.punct("=");
            Expr e = expr(c);
            c.end();
            if (!namespaceNames_.insert(name).second || settings_.count(name))
                fail(c.at(), "namespace name '" + name + "' already used");
            unit_.namespaces.push_back({name, e});
        } else if (keyword == "interface") {
            Interface i;
            i.at = c.at();
            i.name = c.word("interface name");
            i.guid = c.guid();
            c.end();
            if (!wellFormedGuid(i.guid))
                fail(c.at(), "malformed interface identifier " + i.guid);
            blockStart_ = c.at();
            unit_.interfaces.push_back(i);
            interface_ = &unit_.interfaces.back();
        } else if (keyword == "class") {
            Decl d = declHead(c, DeclKind::Class);
            const bool element = c.acceptWord("element");
            c.end();
            unit_.decls.push_back(d);
            class_ = true;
            blockStart_ = c.at();
            elementPending_ = element;
        } else if (keyword == "element") {
            Decl d;
            d.at = c.at();
            d.kind = DeclKind::Element;
            d.parent = c.word("type class");
            c.end();
            unit_.decls.push_back(d);
        } else if (keyword == "array") {
            Decl d = declHead(c, DeclKind::Array);
            if (!c.acceptWord("of"))
                fail(c.at(), "expected 'of ITEMTYPE'");
            d.itemType = c.word("item type");
            c.end();
            unit_.decls.push_back(d);
        } else if (keyword == "enum") {
            Decl d = declHead(c, DeclKind::Enum);
            c.punct(":");
            while (!c.done())
                d.values.push_back(c.word("enumeration value"));
            if (d.values.empty())
                fail(c.at(), "an enumeration needs values");
            unit_.decls.push_back(d);
        } else if (keyword == "alias") {
            Decl d = declHead(c, DeclKind::Alias);
            c.punct("=");
            d.scalar = c.word("scalar type");
            c.end();
            unit_.decls.push_back(d);
        } else {
            fail(c.at(), "unknown declaration '" + keyword + "'");
        }
    }

    Decl declHead(Cursor &c, DeclKind kind)
    {
        Decl d;
        d.at = c.at();
        d.kind = kind;
        d.xmlName = c.word("XML name");
        if (!c.acceptWord("in"))
            fail(c.at(), "expected 'in NAMESPACE'");
        d.ns = expr(c);
        return d;
    }

    void memberLine(Cursor &c)
    {
        if (c.acceptWord("end")) {
            c.end();
            class_ = false;
            if (elementPending_) {
                Decl d;
                d.at = c.at();
                d.kind = DeclKind::Element;
                d.elementOfPrevious = true;
                unit_.decls.push_back(d);
                elementPending_ = false;
            }
            return;
        }
        Member m;
        m.at = c.at();
        m.name = c.word("member name");
        c.punct(":");
        m.type = c.word("member type");
        m.flags = c.number("member flags");
        if (c.acceptWord("item"))
            m.item = c.string("item element name");
        c.end();
        unit_.decls.back().members.push_back(m);
    }

    void interfaceLine(Cursor &c)
    {
        Interface &i = *interface_;
        const std::string keyword = c.word("an interface line");
        if (keyword == "end") {
            c.end();
            if (!i.ns || !i.encoding || !i.action)
                fail(i.at, "interface " + i.name + " needs 'namespace', 'encoding' and 'action'");
            interface_ = nullptr;
        } else if (keyword == "namespace") {
            i.ns = expr(c);
            c.end();
        } else if (keyword == "encoding") {
            i.encoding = c.string("WSDL encoding");
            c.end();
        } else if (keyword == "action") {
            i.action = expr(c);
            c.end();
        } else if (keyword == "document") {
            i.document = true;
            c.end();
        } else if (keyword == "op") {
            i.ops.push_back(operation(c));
        } else if (keyword == "method") {
            Operation &op = currentOp(c);
            if (op.method)
                fail(c.at(), "operation " + op.name + " has one 'method' line");
            MethodReg m;
            if (c.acceptWord("return"))
                m.returnName = c.string("result element name");
            if (!c.acceptWord("flags"))
                fail(c.at(), "expected 'flags N'");
            m.flags = c.number("flags");
            c.end();
            op.method = m;
        } else if (keyword == "param") {
            Operation &op = currentOp(c);
            ParamReg p;
            p.name = c.word("parameter name");
            if (c.acceptWord("namespace"))
                p.ns = expr(c);
            if (c.acceptWord("item"))
                p.item = c.string("item element name");
            if (!c.acceptWord("flags"))
                fail(c.at(), "expected 'flags N'");
            p.flags = c.number("flags");
            c.end();
            op.paramRegs.push_back(p);
        } else {
            fail(c.at(), "unknown interface line '" + keyword + "'");
        }
    }

    Operation &currentOp(Cursor &c)
    {
        if (interface_->ops.empty())
            fail(c.at(), "'method' and 'param' lines follow their 'op'");
        return interface_->ops.back();
    }

    Operation operation(Cursor &c)
    {
        Operation op;
        op.at = c.at();
        op.name = c.word("operation name");
        c.punct("(");
        if (!c.acceptPunct(")")) {
            do {
                Param p;
                if (c.acceptWord("inout"))
                    p.direction = Param::InOut;
                else if (c.acceptWord("out"))
                    p.direction = Param::Out;
                p.name = c.word("parameter name");
                c.punct(":");
                p.type = c.word("parameter type");
                op.params.push_back(p);
            } while (c.acceptPunct(","));
            c.punct(")");
        }
        if (c.acceptPunct(":"))
            op.result = c.word("result type");
        c.end();
        return op;
    }

    fs::path path_;
    const std::map<std::string, const Unit *> &libraries_;
    std::set<std::string> settings_;
    std::set<std::string> namespaceNames_;
    Unit unit_;
    Interface *interface_ = nullptr;
    bool class_ = false;
    Location blockStart_;
    bool elementPending_ = false;
};

// ---------------------------------------------------------------------------
// Resolution: binding names, references, checks

class Resolved {
public:
    Resolved(Unit &unit, std::vector<const Resolved *> libraries) : unit_(unit), libraries_(std::move(libraries))
    {
        nameBindings();
        for (const Decl &d : unit_.decls)
            check(d);
        for (const Interface &i : unit_.interfaces)
            check(i);
        checkRegisters();
    }

    const Unit &unit() const { return unit_; }

    // A type by binding name: the unit's own, then those of the libraries it uses.
    const Decl *find(const std::string &binding) const
    {
        auto it = byBinding_.find(binding);
        if (it != byBinding_.end())
            return it->second;
        for (const Resolved *library : libraries_)
            if (const Decl *d = library->find(binding))
                return d;
        return nullptr;
    }

    // The element classes declared for a data class, in declaration order.
    std::vector<const Decl *> elementsOf(const Decl &cls) const
    {
        std::vector<const Decl *> found;
        const Resolved *owner = ownerOf(cls);
        for (const Decl &d : owner->unit_.decls)
            if (d.kind == DeclKind::Element && d.parent == cls.binding)
                found.push_back(&d);
        return found;
    }

    // The run-time descriptor of a type reference.
    std::string info(const std::string &type) const
    {
        if (const Scalar *s = findScalar(type))
            return std::string("&") + s->info;
        return "&" + typeInfo(*find(type));
    }

    std::string qualified(const Decl &d) const { return "::" + d.owner + "::" + d.binding; }
    std::string typeInfo(const Decl &d) const { return "::" + d.owner + "::TypeInfo_" + d.binding; }

    // The scalar behind a type, or null for classes, arrays and enumerations.
    const Scalar *scalarOf(const std::string &type) const
    {
        if (const Scalar *s = findScalar(type))
            return s;
        const Decl &d = *find(type);
        return d.kind == DeclKind::Alias ? findScalar(d.scalar) : nullptr;
    }

    // The header that defines a class: its library part, or its unit's header.
    std::string headerOf(const Decl &d) const
    {
        return d.part < 0 ? d.owner + ".h" : d.owner + "Part" + std::to_string(d.part + 1) + ".h";
    }

    const Decl *classDecl(const Decl &d) const
    {
        return d.kind == DeclKind::Element ? find(d.parent) : &d;
    }

private:
    const Resolved *ownerOf(const Decl &d) const
    {
        if (d.owner == unit_.name)
            return this;
        for (const Resolved *library : libraries_)
            if (library->unit_.name == d.owner)
                return library;
        throw DefError("internal: no owner for " + d.binding);
    }

    void checkRegisters() const
    {
        std::set<std::string> seen;
        for (const SharedType &r : unit_.registers) {
            const Decl *d = nullptr;
            for (const Resolved *library : libraries_)
                if ((d = library->find(r.binding)))
                    break;
            if (!d)
                fail(r.at, "'" + r.binding + "' is no type of a used library");
            if (d->kind == DeclKind::Element)
                fail(r.at, "'" + r.binding + "' is an element class: it is registered with its data class");
            if (!seen.insert(r.binding).second)
                fail(r.at, "'" + r.binding + "' registered twice");
        }
    }

    void nameBindings()
    {
        std::set<std::string> taken;
        for (const Resolved *library : libraries_)
            for (const auto &[binding, decl] : library->byBinding_)
                taken.insert(binding);
        for (const Interface &i : unit_.interfaces)
            if (!taken.insert(i.name).second)
                fail(i.at, "interface " + i.name + " declared twice");
        const Decl *lastClass = nullptr;
        for (Decl &d : unit_.decls) {
            if (d.kind == DeclKind::Element) {
                const Decl *parent = d.elementOfPrevious ? lastClass : find(d.parent);
                if (!parent || parent->kind != DeclKind::Class)
                    fail(d.at, "element needs a data class declared before it: '" + d.parent + "'");
                d.parent = parent->binding;
                d.xmlName = parent->xmlName;
                d.ns = parent->ns;
            }
            d.binding = cppName(d.xmlName);
            for (int n = 2; taken.count(d.binding); ++n)
                d.binding = cppName(d.xmlName) + std::to_string(n);
            if (d.binding == "Register")
                fail(d.at, "a type may not be bound as Register: the unit's registration function has that name");
            taken.insert(d.binding);
            byBinding_[d.binding] = &d;
            if (d.kind == DeclKind::Class)
                lastClass = &d;
        }
    }

    void requireType(const Location &at, const std::string &type) const
    {
        if (!findScalar(type) && !find(type))
            fail(at, "unknown type '" + type + "'");
    }

    void check(const Decl &d) const
    {
        if (d.kind == DeclKind::Array) {
            requireType(d.at, d.itemType);
            if (find(d.itemType) && find(d.itemType)->kind == DeclKind::Array)
                fail(d.at, "arrays of arrays are not supported");
        }
        if (d.kind == DeclKind::Alias) {
            const Scalar *s = findScalar(d.scalar);
            if (!s || s->object || std::string(s->name) == "schema")
                fail(d.at, "an alias names a plain scalar type");
        }
        if (d.kind == DeclKind::Enum) {
            std::set<std::string> seen;
            for (const std::string &v : d.values)
                if (!seen.insert(cppName(v)).second)
                    fail(d.at, "enumeration value '" + v + "' repeats");
        }
        std::set<std::string> identifiers = {d.binding};
        for (const Member &m : d.members) {
            requireType(m.at, m.type);
            const Decl *t = find(m.type);
            const bool isArray = t && t->kind == DeclKind::Array;
            if (!m.item.empty() && !isArray)
                fail(m.at, "'item' names array items; " + m.name + " is no array");
            if ((m.flags & 2) && !isArray)
                fail(m.at, "flag 2 (unbounded) needs an array member");
            if (m.flags > 511)
                fail(m.at, "unknown flags");
            const std::string id = memberIdentifier(d.binding, m.name);
            for (const std::string &generated : {id, "Set" + id, id + "_Specified", "F" + id, "F" + id + "_Specified"})
                if (!identifiers.insert(generated).second)
                    fail(m.at, "member " + m.name + " clashes with another member's C++ name " + generated);
        }
    }

    void check(const Interface &i) const
    {
        std::set<std::string> ops;
        for (const Operation &op : i.ops) {
            if (!ops.insert(op.name).second)
                fail(op.at, "operation " + op.name + " declared twice");
            std::set<std::string> params;
            for (const Param &p : op.params) {
                requireType(op.at, p.type);
                if (!params.insert(p.name).second)
                    fail(op.at, "parameter " + p.name + " declared twice");
            }
            if (!op.result.empty())
                requireType(op.at, op.result);
            const std::string resultElement =
                op.method && !op.method->returnName.empty() ? op.method->returnName : op.name + "Result";
            for (const ParamReg &r : op.paramRegs)
                if (!params.count(r.name) && r.name != resultElement)
                    fail(op.at, "'param " + r.name + "' is neither a parameter nor the result element "
                                    + resultElement);
        }
    }

    Unit &unit_;
    std::vector<const Resolved *> libraries_;
    std::map<std::string, const Decl *> byBinding_;
};

// ---------------------------------------------------------------------------
// Output

class Writer {
public:
    Writer(const Unit &unit, const Resolved &r) : u_(unit), r_(r) {}

    // The files of the unit, name and content. A unit is <Unit>.h / <Unit>.cpp. A library
    // is <Lib>Types.h/.cpp (enumerations, arrays, forward declarations and the
    // descriptors of every type), <Lib>Part<N>.h/.cpp (the data classes, split into
    // `parts` by member count) and <Lib>.h including them all.
    std::vector<std::pair<std::string, std::string>> files(int parts) const
    {
        if (!u_.library)
            return {{u_.name + ".h", unitHeader()}, {u_.name + ".cpp", unitSource()}};
        std::vector<std::pair<std::string, std::string>> out;
        std::ostringstream all;
        all << banner() << "#pragma once\n\n// Every type of the library.\n#include \"" << typesName() << ".h\"\n";
        for (int n = 0; n < parts; ++n)
            all << "#include \"" << partName(n) << ".h\"\n";
        out.push_back({u_.name + ".h", all.str()});
        out.push_back({typesName() + ".h", typesHeader()});
        out.push_back({typesName() + ".cpp", typesSource()});
        for (int n = 0; n < parts; ++n) {
            out.push_back({partName(n) + ".h", partHeader(n)});
            out.push_back({partName(n) + ".cpp", partSource(n)});
        }
        return out;
    }

private:
    std::string typesName() const { return u_.name + "Types"; }
    std::string partName(int n) const { return u_.name + "Part" + std::to_string(n + 1); }

    static std::string commonIncludes()
    {
        return "#include \"TRemotable.h\"\n#include \"TXMLDocument.h\"\n"
               "#include \"TXSDateTime.h\"\n#include \"TXSDecimal.h\"\n\n"
               "#include <QString>\n#include <QVariant>\n\n#include <memory>\n\n";
    }

    // Enumerations, aliases, forward declarations, the descriptors and the array classes:
    // all a declaration needs to name a type, pass it by pointer or hold an array.
    void typeDeclarations(std::ostream &h) const
    {
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Enum)
                enumDeclaration(h, d);
            else if (d.kind == DeclKind::Alias)
                h << "using " << d.binding << " = " << findScalar(d.scalar)->field << ";\n"
                  << "extern const TScalarTypeInfo TypeInfo_" << d.binding << ";\n\n";
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Class || d.kind == DeclKind::Element)
                h << "class " << d.binding << ";\n"
                  << "extern const TRemotableClassInfo TypeInfo_" << d.binding << ";\n";
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Array)
                h << "extern const TArrayTypeInfo TypeInfo_" << d.binding << ";\n";
        h << "\n";
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Array)
                arrayDeclaration(h, d);
    }

    void classDeclarations(std::ostream &h, int part = -1) const
    {
        for (const Decl &d : u_.decls) {
            if (d.part != part)
                continue;
            if (d.kind == DeclKind::Class)
                classDeclaration(h, d);
            else if (d.kind == DeclKind::Element)
                elementDeclaration(h, d);
        }
    }

    void typeDefinitions(std::ostream &s, bool objectArrays) const
    {
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Enum)
                enumDefinition(s, d);
            else if (d.kind == DeclKind::Alias)
                s << "constinit const TScalarTypeInfo TypeInfo_" << d.binding << "{{TSoapTypeKind::Scalar, "
                  << cppString(d.xmlName) << "}, " << "TXSScalar::" << scalarEnum(d.scalar) << ", "
                  << cppString(findScalar(d.scalar)->name == std::string("widestring") ? "string" : d.scalar)
                  << "};\n\n";
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Array) {
                arrayInfoDefinition(s, d);
                if (objectArrays || !isObjectArray(d))
                    arrayDefinition(s, d);
            }
    }

    // The library parts holding the class types a data class's code needs complete:
    // object members and the items of arrays of objects.
    std::set<std::string> neededHeaders(const Decl &d) const
    {
        std::set<std::string> headers;
        for (const Member &m : d.members) {
            const MemberKind k = kindOf(m.type);
            const Decl *cls = k.isClass() ? k.decl : k.isArray() && isObjectArray(*k.decl) ? r_.find(k.decl->itemType)
                                                                                         : nullptr;
            if (cls && (cls->owner != u_.name || u_.library))
                headers.insert(r_.headerOf(*cls));
        }
        return headers;
    }

    std::string unitHeader() const
    {
        std::ostringstream h;
        h << banner() << "#pragma once\n\n#include \"IInvokable.h\"\n" << commonIncludes();
        for (const Unit *library : u_.uses)
            h << "#include \"" << library->name << "Types.h\"\n";
        h << (u_.uses.empty() ? "" : "\n") << "class TSoapSettings;\n\nnamespace " << u_.name << " {\n\n";
        typeDeclarations(h);
        classDeclarations(h);
        for (const Interface &i : u_.interfaces)
            interfaceDeclaration(h, i);
        h << "// Registers the unit's interfaces and types, in the order of the binding conventions.\n"
          << "void Register(const TSoapSettings &settings);\n\n"
          << "} // namespace " << u_.name << "\n";
        return h.str();
    }

    std::string unitSource() const
    {
        std::set<std::string> headers;
        for (const Decl &d : u_.decls) {
            if (d.kind == DeclKind::Class)
                for (const std::string &header : neededHeaders(d))
                    headers.insert(header);
            if (d.kind == DeclKind::Array && isObjectArray(d) && r_.find(d.itemType)->owner != u_.name)
                headers.insert(r_.headerOf(*r_.find(d.itemType)));
        }
        std::ostringstream s;
        s << banner() << "#include \"" << u_.name << ".h\"\n\n";
        for (const std::string &header : headers)
            s << "#include \"" << header << "\"\n";
        s << "#include \"SoapRegistrationTable.h\"\n#include \"SoapSettingIds.h\"\n#include \"TSoapXmlReader.h\"\n\n"
          << "namespace " << u_.name << " {\n\n";
        typeDefinitions(s, true);
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Class || d.kind == DeclKind::Element)
                classDefinition(s, d);
        for (const Interface &i : u_.interfaces)
            interfaceDefinition(s, i);
        registrationTable(s);
        s << "} // namespace " << u_.name << "\n";
        return s.str();
    }

    std::string typesHeader() const
    {
        std::ostringstream h;
        h << banner() << "#pragma once\n\n" << commonIncludes() << "namespace " << u_.name << " {\n\n";
        typeDeclarations(h);
        h << "} // namespace " << u_.name << "\n";
        return h.str();
    }

    std::string typesSource() const
    {
        std::ostringstream s;
        s << banner() << "#include \"" << typesName() << ".h\"\n\n#include \"TSoapXmlReader.h\"\n\n"
          << "namespace " << u_.name << " {\n\n";
        typeDefinitions(s, false); // arrays of objects live with their item class
        s << "} // namespace " << u_.name << "\n";
        return s.str();
    }

    std::string partHeader(int part) const
    {
        std::ostringstream h;
        h << banner() << "#pragma once\n\n#include \"" << typesName() << ".h\"\n\nnamespace " << u_.name << " {\n\n";
        classDeclarations(h, part);
        h << "} // namespace " << u_.name << "\n";
        return h.str();
    }

    std::string partSource(int part) const
    {
        std::set<std::string> headers;
        for (const Decl &d : u_.decls)
            if (d.part == part && d.kind == DeclKind::Class)
                for (const std::string &header : neededHeaders(d))
                    headers.insert(header);
        headers.erase(partName(part) + ".h");
        std::ostringstream s;
        s << banner() << "#include \"" << partName(part) << ".h\"\n\n";
        for (const std::string &header : headers)
            s << "#include \"" << header << "\"\n";
        s << (headers.empty() ? "" : "\n") << "#include \"TSoapXmlReader.h\"\n\nnamespace " << u_.name << " {\n\n";
        for (const Decl &d : u_.decls)
            if (d.part == part)
                classDefinition(s, d);
        // The arrays of this part's classes.
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Array && isObjectArray(d) && r_.find(d.itemType)->part == part)
                arrayDefinition(s, d);
        s << "} // namespace " << u_.name << "\n";
        return s.str();
    }

    std::string banner() const
    {
        return "// Generated by soapgen from " + u_.file + ". Edit the definition, not this file.\n\n";
    }

    static std::string scalarEnum(const std::string &scalar)
    {
        static const std::map<std::string, std::string> names = {
            {"string", "String"}, {"widestring", "String"}, {"int", "Int"}, {"long", "Long"},
            {"short", "Short"}, {"unsignedByte", "UnsignedByte"}, {"double", "Double"},
            {"boolean", "Boolean"}, {"anyType", "AnyType"}};
        return names.at(scalar);
    }

    // --- enumerations and arrays -------------------------------------------

    void enumDeclaration(std::ostream &h, const Decl &d) const
    {
        h << "enum class " << d.binding << " {";
        for (std::size_t i = 0; i < d.values.size(); ++i)
            h << (i ? ", " : " ") << cppName(d.values[i]);
        h << " };\nextern const TEnumTypeInfo TypeInfo_" << d.binding << ";\n\n";
    }

    void enumDefinition(std::ostream &s, const Decl &d) const
    {
        s << "namespace {\nconstexpr const char *Values_" << d.binding << "[] = {";
        for (std::size_t i = 0; i < d.values.size(); ++i)
            s << (i ? ", " : "") << cppString(d.values[i]);
        s << "};\n} // namespace\n"
          << "constinit const TEnumTypeInfo TypeInfo_" << d.binding << "{{TSoapTypeKind::Enumeration, "
          << cppString(d.binding) << "}, Values_" << d.binding << "};\n\n";
    }

    bool isObjectArray(const Decl &array) const
    {
        const Decl *item = r_.find(array.itemType);
        return item && (item->kind == DeclKind::Class || item->kind == DeclKind::Element);
    }

    std::string itemCppType(const Decl &array) const
    {
        if (const Scalar *s = r_.scalarOf(array.itemType))
            return s->field;
        return r_.qualified(*r_.find(array.itemType));
    }

    void arrayDeclaration(std::ostream &h, const Decl &d) const
    {
        if (isObjectArray(d)) {
            h << "// Owns its elements.\nclass " << d.binding << " final : public TObjectArray<"
              << itemCppType(d) << "> {\npublic:\n"
              << "    " << d.binding << "();\n"
              << "    " << d.binding << "(" << d.binding << " &&) noexcept;\n"
              << "    " << d.binding << " &operator=(" << d.binding << " &&) noexcept;\n"
              << "    ~" << d.binding << "() override;\n";
        } else {
            if (r_.scalarOf(d.itemType) && r_.scalarOf(d.itemType)->object)
                fail(d.at, "arrays of decimal or dateTime objects are not supported");
            h << "class " << d.binding << " final : public TValueArray<" << itemCppType(d) << "> {\npublic:\n"
              << "    using TValueArray::TValueArray;\n";
        }
        h << "    static constexpr const TArrayTypeInfo &StaticInfo = TypeInfo_" << d.binding << ";\n"
          << "    const TArrayTypeInfo &ArrayInfo() const override { return StaticInfo; }\n"
          << "    TSoapValue Item(int index) const override;\n};\n\n";
    }

    void arrayInfoDefinition(std::ostream &s, const Decl &d) const
    {
        s << "constinit const TArrayTypeInfo TypeInfo_" << d.binding << "{{TSoapTypeKind::Array, "
          << cppString(d.binding) << "}, " << r_.info(d.itemType) << "};\n";
    }

    // The array's own functions: an array of objects needs its item class complete.
    void arrayDefinition(std::ostream &s, const Decl &d) const
    {
        const Decl *item = r_.find(d.itemType);
        if (isObjectArray(d)) {
            s << d.binding << "::" << d.binding << "() = default;\n"
              << d.binding << "::" << d.binding << "(" << d.binding << " &&) noexcept = default;\n"
              << d.binding << " &" << d.binding << "::operator=(" << d.binding << " &&) noexcept = default;\n"
              << d.binding << "::~" << d.binding << "() = default;\n"
              << "TSoapValue " << d.binding << "::Item(int index) const\n{\n"
              << "    return SoapValueOf(static_cast<const TRemotable *>((*this)[index]));\n}\n\n";
        } else if (item && item->kind == DeclKind::Enum) {
            s << "TSoapValue " << d.binding << "::Item(int index) const\n{\n"
              << "    return EnumSoapValue(" << r_.typeInfo(*item) << ", int((*this)[index]));\n}\n\n";
        } else {
            s << "TSoapValue " << d.binding << "::Item(int index) const { return SoapValueOf((*this)[index]); }\n\n";
        }
    }

    // --- data classes --------------------------------------------------------

    struct MemberKind {
        const Scalar *scalar = nullptr; // scalar or alias
        const Decl *decl = nullptr;     // class, element, array or enum
        bool isClass() const { return decl && (decl->kind == DeclKind::Class || decl->kind == DeclKind::Element); }
        bool isArray() const { return decl && decl->kind == DeclKind::Array; }
        bool isEnum() const { return decl && decl->kind == DeclKind::Enum; }
    };

    MemberKind kindOf(const std::string &type) const
    {
        MemberKind k;
        k.scalar = r_.scalarOf(type);
        if (!k.scalar)
            k.decl = r_.find(type);
        return k;
    }

    std::string memberId(const Decl &cls, const Member &m) const { return memberIdentifier(cls.binding, m.name); }

    bool ownsObjects(const Decl &d) const
    {
        for (const Member &m : d.members) {
            const MemberKind k = kindOf(m.type);
            if ((k.scalar && k.scalar->object) || k.isClass() || (k.isArray() && isObjectArray(*k.decl)))
                return true;
        }
        return false;
    }

    void classDeclaration(std::ostream &h, const Decl &d) const
    {
        // A class that owns objects is made and freed out of line: the classes it holds
        // may be only declared here.
        h << "class " << d.binding << " : public TRemotable {\npublic:\n";
        if (ownsObjects(d))
            h << "    " << d.binding << "();\n    ~" << d.binding << "() override;\n";
        else
            h << "    " << d.binding << "() = default;\n";
        h << "    static constexpr const TRemotableClassInfo &StaticInfo = TypeInfo_" << d.binding << ";\n"
          << "    const TRemotableClassInfo &ClassInfo() const override { return StaticInfo; }\n"
          << "    static TRemotable *Create();\n";
        if (!d.members.empty())
            h << "    static const TPropInfo Props[]; // the members in wire order, read through StaticInfo\n";
        for (const Member &m : d.members)
            accessors(h, d, m);
        h << "\nprivate:\n";
        for (const Member &m : d.members) {
            const MemberKind k = kindOf(m.type);
            const std::string id = memberId(d, m);
            std::string type = k.scalar ? k.scalar->field : r_.qualified(*k.decl);
            if (k.isClass())
                type = "std::unique_ptr<" + type + ">";
            h << "    " << type << " F" << id << "{};\n";
            if (m.flags & 1)
                h << "    bool F" << id << "_Specified = false;\n";
        }
        h << "};\n\n";
    }

    void accessors(std::ostream &h, const Decl &d, const Member &m) const
    {
        const MemberKind k = kindOf(m.type);
        const std::string id = memberId(d, m);
        const bool optional = m.flags & 1;
        const std::string presence = optional ? " F" + id + "_Specified = true;" : "";
        h << "\n";
        if (k.scalar && !k.scalar->object) {
            h << "    " << declare(k.scalar->getter, id) << "() const { return F" << id << "; }\n"
              << "    void Set" << id << "(" << declare(k.scalar->setter, "value") << ") { F" << id << " = value;"
              << presence << " }\n";
        } else if (k.isEnum()) {
            const std::string t = r_.qualified(*k.decl);
            h << "    " << t << " " << id << "() const { return F" << id << "; }\n"
              << "    void Set" << id << "(" << t << " value) { F" << id << " = value;" << presence << " }\n";
        } else if (k.scalar) { // decimal, dateTime: owned objects
            h << "    " << declare(k.scalar->getter, id) << "() const { return F" << id << ".get(); }\n"
              << "    void Set" << id << "(" << k.scalar->setter << " value);\n";
        } else if (k.isClass()) {
            const std::string t = r_.qualified(*k.decl);
            h << "    " << t << " *" << id << "() const { return F" << id << ".get(); }\n"
              << "    void Set" << id << "(std::unique_ptr<" << t << "> value);\n";
        } else {
            const std::string t = r_.qualified(*k.decl);
            h << "    const " << t << " &" << id << "() const { return F" << id << "; }\n"
              << "    void Set" << id << "(" << t << " value);\n";
        }
        if (optional)
            h << "    bool " << id << "_Specified() const { return F" << id << "_Specified; }\n";
    }

    void elementDeclaration(std::ostream &h, const Decl &d) const
    {
        h << "// Element class: exists for the registry only.\n"
          << "class " << d.binding << " : public " << r_.qualified(*r_.find(d.parent)) << " {\npublic:\n"
          << "    static constexpr const TRemotableClassInfo &StaticInfo = TypeInfo_" << d.binding << ";\n"
          << "    const TRemotableClassInfo &ClassInfo() const override { return StaticInfo; }\n"
          << "    static TRemotable *Create();\n};\n\n";
    }

    // The reader's callback for one member: the element's value stored through the setter.
    std::string memberReader(const Decl &d, const Member &m) const
    {
        const MemberKind k = kindOf(m.type);
        const std::string id = memberId(d, m);
        const std::string set = "static_cast<" + d.binding + " &>(o).Set" + id + "(std::move(v));";
        std::string read;
        if (k.scalar) {
            read = std::string(k.scalar->field) + " v{}; SoapRead(n, v); ";
        } else if (k.isEnum()) {
            read = "auto v = " + r_.qualified(*k.decl) + "(SoapReadEnum(n, " + r_.typeInfo(*k.decl) + ")); ";
        } else if (k.isClass()) {
            read = "std::unique_ptr<" + r_.qualified(*k.decl) + "> v; SoapRead(n, v); ";
        } else {
            const Decl *item = r_.find(k.decl->itemType);
            read = r_.qualified(*k.decl) + " v; ";
            read += item && item->kind == DeclKind::Enum ? "SoapReadEnumArray(n, v, " + r_.typeInfo(*item) + "); "
                                                         : "SoapRead(n, v); ";
        }
        return "[](TRemotable &o, const TSoapXmlNode &n) { " + read + set + " }";
    }

    void classDefinition(std::ostream &s, const Decl &d) const
    {
        const std::string c = d.binding;
        if (!d.members.empty()) {
            s << "constinit const TPropInfo " << c << "::Props[] = {\n";
            for (const Member &m : d.members) {
                const MemberKind k = kindOf(m.type);
                const std::string id = memberId(d, m);
                const std::string self = "static_cast<const " + c + " &>(o)";
                std::string value = "SoapValueOf(" + self + ".F" + id + ")";
                if (k.isEnum())
                    value = "EnumSoapValue(" + r_.typeInfo(*k.decl) + ", int(" + self + ".F" + id + "))";
                s << "    {" << cppString(m.name) << ", " << r_.info(m.type) << ", " << m.flags << ", ";
                if (m.flags & 1)
                    s << "[](const TRemotable &o) { return " << self << ".F" << id << "_Specified; }, ";
                else
                    s << "nullptr, ";
                s << "[](const TRemotable &o) { return " << value << "; }, " << memberReader(d, m) << "},\n";
            }
            s << "};\n";
        }
        const std::string parent = d.kind == DeclKind::Element ? "&" + r_.typeInfo(*r_.find(d.parent)) : "nullptr";
        s << "constinit const TRemotableClassInfo TypeInfo_" << c << "{{TSoapTypeKind::Class, " << cppString(c)
          << "}, " << parent << ", " << (d.members.empty() ? "{}" : c + "::Props") << ", &" << c << "::Create};\n"
          << "TRemotable *" << c << "::Create() { return new " << c << "; }\n";
        if (d.kind == DeclKind::Class && ownsObjects(d)) {
            // Arrays of objects first, then object members, each in member order.
            s << c << "::" << c << "() = default;\n" << c << "::~" << c << "()\n{\n";
            for (const Member &m : d.members) {
                const MemberKind k = kindOf(m.type);
                if (k.isArray() && isObjectArray(*k.decl))
                    s << "    F" << memberId(d, m) << ".FreeAll();\n";
            }
            for (const Member &m : d.members) {
                const MemberKind k = kindOf(m.type);
                if ((k.scalar && k.scalar->object) || k.isClass())
                    s << "    F" << memberId(d, m) << ".reset();\n";
            }
            s << "}\n";
        }
        for (const Member &m : d.members) {
            const MemberKind k = kindOf(m.type);
            if (!(k.scalar && k.scalar->object) && !k.isClass() && !k.isArray())
                continue;
            const std::string id = memberId(d, m);
            std::string type = k.scalar ? k.scalar->setter : r_.qualified(*k.decl);
            if (k.isClass())
                type = "std::unique_ptr<" + type + ">";
            s << "void " << c << "::Set" << id << "(" << type << " value)\n{\n"
              << "    F" << id << " = std::move(value);\n";
            if (m.flags & 1)
                s << "    F" << id << "_Specified = true;\n";
            s << "}\n";
        }
        s << "\n";
    }

    // --- interfaces ----------------------------------------------------------

    std::string paramType(const Param &p) const
    {
        const MemberKind k = kindOf(p.type);
        if (p.direction != Param::In) {
            std::string t = k.scalar ? k.scalar->field : r_.qualified(*k.decl);
            if (k.isClass())
                t = "std::unique_ptr<" + t + ">";
            return t + " &";
        }
        if (k.scalar)
            return k.scalar->inParam;
        if (k.isClass())
            return "const " + r_.qualified(*k.decl) + " *";
        if (k.isArray())
            return "const " + r_.qualified(*k.decl) + " &";
        return r_.qualified(*k.decl);
    }

    std::string resultType(const Operation &op) const
    {
        if (op.result.empty())
            return "void";
        const MemberKind k = kindOf(op.result);
        if (k.scalar)
            return k.scalar->result;
        if (k.isClass())
            return "std::unique_ptr<" + r_.qualified(*k.decl) + ">";
        return r_.qualified(*k.decl);
    }

    void interfaceDeclaration(std::ostream &h, const Interface &i) const
    {
        h << "class " << i.name << " : public IInvokable {\npublic:\n    static const TIntfInfo StaticInfo;\n";
        for (const Operation &op : i.ops) {
            h << "    virtual " << resultType(op) << " " << cppName(op.name) << "(";
            for (std::size_t n = 0; n < op.params.size(); ++n)
                h << (n ? ", " : "") << declare(paramType(op.params[n]), cppName(op.params[n].name));
            h << ") = 0;\n";
        }
        h << "};\n\n";
    }

    void interfaceDefinition(std::ostream &s, const Interface &i) const
    {
        s << "namespace {\n";
        for (const Operation &op : i.ops) {
            if (op.params.empty())
                continue;
            s << "constinit const TParamInfo Params_" << i.name << "_" << cppName(op.name) << "[] = {\n";
            for (const Param &p : op.params)
                s << "    {" << cppString(p.name) << ", " << r_.info(p.type) << ", TParamDirection::"
                  << (p.direction == Param::In ? "In" : p.direction == Param::InOut ? "InOut" : "Out") << "},\n";
            s << "};\n";
        }
        s << "constinit const TMethodInfo Methods_" << i.name << "[] = {\n";
        for (const Operation &op : i.ops)
            s << "    {" << cppString(op.name) << ", "
              << (op.params.empty() ? "{}" : "Params_" + i.name + "_" + cppName(op.name)) << ", "
              << (op.result.empty() ? "nullptr" : r_.info(op.result)) << "},\n";
        s << "};\n} // namespace\n"
          << "constinit const TIntfInfo " << i.name << "::StaticInfo{" << cppString(i.name) << ", "
          << cppString(i.guid) << ", Methods_" << i.name << "};\n\n";
    }

    // --- registration --------------------------------------------------------

    // The registration table's rows, written as C++ initialisers.
    struct Table {
        std::vector<std::string> terms, texts, interfaces, operations, params, types, itemNames;
        std::map<std::string, int> textIndex;      // by the text's terms
        std::map<std::string, int> namespaceIndex; // namespace name -> its text
    };

    // A text's index in the table; a lone namespace name is that namespace's text.
    int text(Table &t, const Expr &e) const
    {
        if (e.size() == 1 && e[0].kind == Term::Namespace)
            return t.namespaceIndex.at(e[0].text);
        std::vector<std::string> terms;
        for (const Term &term : e)
            if (term.kind == Term::Literal)
                terms.push_back("{SoapTable::TermKind::Literal, " + cppString(term.text) + ", 0}");
            else if (term.kind == Term::Setting)
                terms.push_back("{SoapTable::TermKind::Setting, nullptr, int(SoapSetting::" + term.text + ")}");
            else
                terms.push_back("{SoapTable::TermKind::Text, nullptr, " + std::to_string(t.namespaceIndex.at(term.text))
                                + "}");
        std::string key;
        for (const std::string &term : terms)
            key += term + "\n";
        if (auto it = t.textIndex.find(key); it != t.textIndex.end())
            return it->second;
        t.texts.push_back("{" + std::to_string(t.terms.size()) + ", " + std::to_string(terms.size()) + "}");
        t.terms.insert(t.terms.end(), terms.begin(), terms.end());
        return t.textIndex[key] = int(t.texts.size() - 1);
    }

    void operationRows(Table &t, const Interface &i, const Operation &op) const
    {
        const std::size_t first = t.params.size();
        auto paramRow = [&](const ParamReg &r) {
            t.params.push_back("{" + cppString(r.name) + ", " + std::to_string(r.ns ? text(t, *r.ns) : -1) + ", "
                               + cppString(r.item) + ", " + std::to_string(r.flags) + "}");
        };
        // Parameters in declaration order, then the result element.
        for (const Param &p : op.params)
            for (const ParamReg &r : op.paramRegs)
                if (r.name == p.name)
                    paramRow(r);
        for (const ParamReg &r : op.paramRegs) {
            const bool isParam = std::any_of(op.params.begin(), op.params.end(),
                                             [&](const Param &p) { return p.name == r.name; });
            if (!isParam)
                paramRow(r);
        }
        t.operations.push_back("{&" + i.name + "::StaticInfo, " + cppString(op.name) + ", "
                               + (op.method ? "true, " + cppString(op.method->returnName) + ", "
                                                  + std::to_string(op.method->flags)
                                            : std::string("false, \"\", 0"))
                               + ", " + std::to_string(first) + ", " + std::to_string(t.params.size() - first) + "}");
    }

    void typeRow(Table &t, const Decl &d) const
    {
        const bool isClass = d.kind == DeclKind::Class || d.kind == DeclKind::Element;
        const std::size_t first = t.itemNames.size();
        for (const Member &m : d.members)
            if (!m.item.empty())
                t.itemNames.push_back("{" + cppString(m.name) + ", " + cppString(m.item) + "}");
        t.types.push_back(std::string("{SoapTable::TypeKind::") + (isClass ? "Class" : "Info") + ", &"
                          + r_.typeInfo(d) + ", " + std::to_string(text(t, d.ns)) + ", " + cppString(d.binding) + ", "
                          + cppString(d.binding == d.xmlName ? "" : d.xmlName) + ", " + std::to_string(first) + ", "
                          + std::to_string(t.itemNames.size() - first) + "}");
    }

    static void rows(std::ostream &s, const char *type, const char *name, const std::vector<std::string> &rows)
    {
        if (rows.empty())
            return;
        s << "static constexpr SoapTable::" << type << " " << name << "[] = {\n";
        for (const std::string &row : rows)
            s << "    " << row << ",\n";
        s << "};\n";
    }

    // The unit's registrations as rows, in the order the registry receives them:
    // interfaces, operation data, then every type in file order and the shared types
    // the unit names, each data class followed by its element classes.
    void registrationTable(std::ostream &s) const
    {
        Table t;
        for (const auto &[name, e] : u_.namespaces)
            t.namespaceIndex[name] = text(t, e);
        for (const Interface &i : u_.interfaces)
            t.interfaces.push_back("{&" + i.name + "::StaticInfo, " + std::to_string(text(t, *i.ns)) + ", "
                                   + cppString(*i.encoding) + ", " + std::to_string(text(t, *i.action)) + ", "
                                   + (i.document ? "true" : "false") + "}");
        for (const Interface &i : u_.interfaces)
            for (const Operation &op : i.ops)
                operationRows(t, i, op);
        for (const Decl &d : u_.decls)
            typeRow(t, d);
        for (const SharedType &shared : u_.registers) {
            const Decl &d = *r_.find(shared.binding);
            typeRow(t, d);
            if (d.kind == DeclKind::Class)
                for (const Decl *element : r_.elementsOf(d))
                    typeRow(t, *element);
        }
        s << "// Registrations, walked row by row by RegisterSoapTable.\n";
        rows(s, "Term", "kTerms", t.terms);
        rows(s, "Text", "kTexts", t.texts);
        rows(s, "Interface", "kInterfaces", t.interfaces);
        rows(s, "Operation", "kOperations", t.operations);
        rows(s, "Param", "kParams", t.params);
        rows(s, "Type", "kTypes", t.types);
        rows(s, "ItemName", "kItemNames", t.itemNames);
        auto span = [](const std::vector<std::string> &rows, const char *name) {
            return rows.empty() ? std::string("{}") : std::string(name);
        };
        s << "static constexpr TSoapRegistrationTable kRegistrations{" << span(t.terms, "kTerms") << ", "
          << span(t.texts, "kTexts") << ", " << span(t.interfaces, "kInterfaces") << ", "
          << span(t.operations, "kOperations") << ", " << span(t.params, "kParams") << ", "
          << span(t.types, "kTypes") << ", " << span(t.itemNames, "kItemNames") << "};\n\n"
          << "void Register(const TSoapSettings &settings) { RegisterSoapTable(kRegistrations, settings); }\n\n";
    }

    const Unit &u_;
    const Resolved &r_;
};

// Puts each data class of a library in one of `parts` parts, its element classes with
// it, in declaration order: the parts' largest member count (one more per class) is
// the smallest such a split allows, since the members' code is what costs compiling.
void splitLibrary(Unit &library, const Resolved &r, int parts)
{
    std::vector<Decl *> classes;
    for (Decl &d : library.decls)
        if (d.kind == DeclKind::Class)
            classes.push_back(&d);
    const auto weight = [](const Decl *d) { return 1 + d->members.size(); };
    // Fills parts in order up to `limit` each; returns how many parts that takes.
    const auto pack = [&](std::size_t limit, bool assign) {
        int part = 0;
        std::size_t inPart = 0;
        for (Decl *d : classes) {
            if (inPart > 0 && inPart + weight(d) > limit) {
                ++part;
                inPart = 0;
            }
            inPart += weight(d);
            if (assign)
                d->part = part;
        }
        return part + 1;
    };
    std::size_t low = 1, high = 0;
    for (const Decl *d : classes)
        high += weight(d);
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (pack(mid, false) <= parts)
            high = mid;
        else
            low = mid + 1;
    }
    pack(high, true);
    for (Decl &d : library.decls)
        if (d.kind == DeclKind::Element)
            d.part = r.find(d.parent)->part;
}

std::string settingsHeader(const std::vector<Setting> &settings)
{
    std::ostringstream h;
    h << "// Generated by soapgen from the settings definition. Edit the definition, not this file.\n\n"
      << "#pragma once\n\n// Namespace parts of the bindings that a deployment sets.\nenum class SoapSetting {\n";
    for (const Setting &s : settings)
        h << "    " << s.name << ",\n";
    h << "};\n\nstruct TSoapSettingDef {\n    const char *Name;\n    const char *Default;\n};\n\n"
      << "inline constexpr TSoapSettingDef kSoapSettingDefs[] = {\n";
    for (const Setting &s : settings)
        h << "    {" << cppString(s.name) << ", " << cppString(s.defaultValue) << "},\n";
    h << "};\n\ninline constexpr int kSoapSettingCount = " << settings.size() << ";\n";
    return h.str();
}

// Rewrites a file only when its content changes, so unchanged units do not rebuild.
void writeFile(const fs::path &path, const std::string &content)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == content)
                return;
        }
    }
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out)
        throw DefError("cannot write " + path.string());
}

} // namespace

int main(int argc, char **argv)
{
    int parts = 1;
    if (argc > 2 && std::string(argv[1]) == "--library-parts") {
        parts = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 3 || parts < 1) {
        std::cerr << "usage: soapgen [--library-parts N] <output folder> <settings.soapdef> <unit.soapdef>...\n";
        return 2;
    }
    try {
        const fs::path out = argv[1];
        fs::create_directories(out);
        const std::vector<Setting> settings = parseSettings(argv[2]);
        writeFile(out / "SoapSettingIds.h", settingsHeader(settings));
        // Libraries stay parsed for the units after them that use them.
        std::vector<std::unique_ptr<Unit>> units;
        std::vector<std::unique_ptr<Resolved>> resolved;
        std::map<std::string, const Unit *> libraries;
        std::map<std::string, const Resolved *> resolvedLibraries;
        for (int n = 3; n < argc; ++n) {
            units.push_back(std::make_unique<Unit>(UnitParser(argv[n], settings, libraries).parse()));
            Unit &unit = *units.back();
            std::vector<const Resolved *> used;
            for (const Unit *library : unit.uses)
                used.push_back(resolvedLibraries.at(library->name));
            resolved.push_back(std::make_unique<Resolved>(unit, used));
            if (unit.library) {
                libraries[unit.name] = &unit;
                resolvedLibraries[unit.name] = resolved.back().get();
            }
            if (unit.library)
                splitLibrary(unit, *resolved.back(), parts);
            for (const auto &[name, content] : Writer(unit, *resolved.back()).files(parts))
                writeFile(out / name, content);
        }
    } catch (const DefError &e) {
        std::cerr << "soapgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
