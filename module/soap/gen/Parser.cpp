/*
 * Turns a definition file's logical lines into a Unit, and the settings file into a list of
 * settings. UnitParser remembers which block is open, an interface by pointer or a class by flag,
 * and hands each line to the interface, member or top-level reader, so only an 'end' line returns
 * to top level. Words in expressions are looked up among the settings and the namespaces declared
 * so far, which makes declaration order matter. Checks that need the whole file run after the last
 * line.
 */
#include "Parser.h"

#include "Cursor.h"
#include "Lexer.h"

#include <cctype>
#include <set>

namespace soapgen {

namespace {

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, hexadecimal digits.
bool wellFormedGuid(const std::string &guid)
{
    // Each '.' stands for one hexadecimal digit and every other character must match as is, so
    // only a 38-character identifier with its braces and four dashes in those places passes.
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
    UnitParser(const std::filesystem::path &path, const std::vector<Setting> &settings,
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
            // While a block is open topLine is not called, so no new interface or declaration can
            // start inside one.
            if (interface_)
                interfaceLine(c);
            else if (class_)
                memberLine(c);
            else
                topLine(c);
        }
        // An unclosed block is reported at the line that opened it.
        if (interface_ || class_)
            fail(blockStart_, "missing 'end'");
        // An empty file never sets the name and is reported against its first line.
        if (unit_.name.empty())
            fail({path_.string(), 1}, "missing 'unit' line");
        if (unit_.library && !unit_.interfaces.empty())
            fail(unit_.interfaces.front().at, "a library declares types only");
        if (unit_.library && !unit_.registers.empty())
            fail(unit_.registers.front().at, "a library registers nothing itself");
        // Every declaration gets the unit's name as owner, which the resolver and writer use as
        // its C++ namespace and to find the unit that declares it.
        for (Decl &d : unit_.decls)
            d.owner = unit_.name;
        return unit_;
    }

private:
    // Reads terms separated by '+': a quoted string is a literal and a word must be a known
    // setting or namespace, so `base + "/svc"` gives a namespace term and a literal term, provided
    // base was declared on an earlier line.
    Expr expr(Cursor &c)
    {
        Expr e;
        do {
            if (c.peek() && c.peek()->kind == Tok::String) {
                e.push_back({Term::Literal, c.string("text")});
            } else {
                const std::string name = c.word("namespace, setting or text");
                // Settings are tested first, so a setting name always reads as a setting.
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
        // Any keyword other than 'unit' or 'library' before the head line fails, so the head must
        // come first.
        const bool head = keyword == "unit" || keyword == "library";
        if (!head && unit_.name.empty())
            fail(c.at(), "the first line must be 'unit NAME' or 'library NAME'");
        if (head) {
            if (!unit_.name.empty())
                fail(c.at(), "one unit per file");
            unit_.library = keyword == "library";
            unit_.name = c.word("unit name");
            // The file name must be the unit's name plus ".soapdef", e.g. unit Orders lives in
            // Orders.soapdef.
            if (unit_.name + ".soapdef" != unit_.file)
                fail(c.at(), keyword + " " + unit_.name + " must live in " + unit_.name + ".soapdef");
            c.end();
        } else if (keyword == "use") {
            const std::string name = c.word("library name");
            c.end();
            auto it = libraries_.find(name);
            // Only libraries parsed before this file are known, so a library's file must be given
            // first.
            if (it == libraries_.end())
                fail(c.at(), "unknown library '" + name + "' (give its file before the units that use it)");
            // 'use' lines are allowed only before the unit's first interface or type.
            if (!unit_.interfaces.empty() || !unit_.decls.empty())
                fail(c.at(), "'use' comes before the unit's interfaces and types");
            // The library's namespace names become usable in this unit's expressions, and their
            // definitions are copied into the unit so its registration table can give them texts.
            for (const auto &[alias, e] : it->second->namespaces) {
                namespaceNames_.insert(alias);
                unit_.namespaces.push_back({alias, e});
            }
            unit_.uses.push_back(it->second);
        } else if (keyword == "register") {
            // A register line lists one or more type names; the resolver checks them against the
            // used libraries.
            if (c.done())
                fail(c.at(), "expected the types to register");
            while (!c.done())
                unit_.registers.push_back({c.at(), c.word("type name")});
        } else if (keyword == "namespace") {
            const std::string name = c.word("namespace name");
            c.punct("=");
            Expr e = expr(c);
            c.end();
            // A namespace name may repeat neither an earlier namespace, a used library's included,
            // nor a setting.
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
            // The pointer into unit_.interfaces stays valid while the block is open, since only
            // topLine adds interfaces and it is not called until 'end'.
            interface_ = &unit_.interfaces.back();
        } else if (keyword == "class") {
            Decl d = declHead(c, DeclKind::Class);
            // A trailing 'element' asks for an element class of this data class, added when its
            // 'end' is read.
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
            // The parent is a binding name, resolved later against the types declared before it.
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
            // Enumeration values run to the end of the line; at least one is required.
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

    // Reads the shared head "XMLNAME in EXPR" of class, array, enum and alias lines.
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
            // The pending element gets no parent name: elementOfPrevious makes the resolver use
            // the data class just closed.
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
        // A member line is "NAME : TYPE FLAGS [item "NAME"]", with the flags number required.
        m.flags = c.number("member flags");
        if (c.acceptWord("item"))
            m.item = c.string("item element name");
        c.end();
        // The last declaration is the class whose block is open, because no other declaration is
        // added until its 'end'.
        unit_.decls.back().members.push_back(m);
    }

    void interfaceLine(Cursor &c)
    {
        Interface &i = *interface_;
        const std::string keyword = c.word("an interface line");
        if (keyword == "end") {
            c.end();
            // All three are required when the block closes; the registration writer reads them
            // without a check.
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
            // 'method' and 'param' lines apply to the most recent 'op' of this interface.
            Operation &op = currentOp(c);
            if (op.method)
                fail(c.at(), "operation " + op.name + " has one 'method' line");
            MethodReg m;
            // The result element name is optional, but 'flags N' must follow.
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
            // The optional namespace and item parts come in this order, before the required flags.
            if (c.acceptWord("namespace"))
                p.ns = expr(c);
            if (c.acceptWord("item"))
                p.item = c.string("item element name");
            if (!c.acceptWord("flags"))
                fail(c.at(), "expected 'flags N'");
            p.flags = c.number("flags");
            c.end();
            // Param registrations are stored as written; the resolver checks their names and the
            // writer reorders them.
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

    // Reads "NAME ( [inout|out] PNAME : TYPE, ... ) [: RESULT]"; a parameter without a direction
    // word is In, and no result type leaves result empty for a procedure.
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

    std::filesystem::path path_;
    const std::map<std::string, const Unit *> &libraries_;
    std::set<std::string> settings_;
    std::set<std::string> namespaceNames_;
    Unit unit_;
    Interface *interface_ = nullptr;
    bool class_ = false;
    // Where the open block began, for the missing 'end' error.
    Location blockStart_;
    bool elementPending_ = false;
};

} // namespace

// Each line must be `setting NAME "default"`, no name may repeat, and file order is kept, which
// settingsHeader uses to number the enumeration.
std::vector<Setting> parseSettings(const std::filesystem::path &path)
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

Unit parseUnit(const std::filesystem::path &path, const std::vector<Setting> &settings,
               const std::map<std::string, const Unit *> &libraries)
{
    // A fresh parser per file, so no state carries over between units.
    return UnitParser(path, settings, libraries).parse();
}

} // namespace soapgen
