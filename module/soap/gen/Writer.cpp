/*
 * Turns a resolved unit into the text of its generated C++ files, plus the settings header.
 * Writer::files picks the layout: a plain unit gets one header and one source, a library a types
 * header and source, one header and source per part and an umbrella header. Each member, parameter
 * or result type is first classified by kindOf, and that classification chooses every emitted C++
 * type, accessor and reader. A unit's source ends with a registration table whose rows are built
 * in one pass and written as constant arrays.
 */
#include "Writer.h"

#include "CppNames.h"
#include "Scalars.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>

namespace soapgen {

namespace {

class Writer {
public:
    // Keeps references only, so the unit and its Resolved must outlive the writer.
    Writer(const Unit &unit, const Resolved &r) : u_(unit), r_(r) {}

    // The files of the unit, name and content. A unit is <Unit>.h / <Unit>.cpp. A library
    // is <Lib>Types.h/.cpp (enumerations, arrays, forward declarations and the
    // descriptors of every type), <Lib>Part<N>.h/.cpp (the data classes, split into
    // `parts` by member count) and <Lib>.h including them all.
    std::vector<std::pair<std::string, std::string>> files(int parts) const
    {
        // A plain unit gets exactly two files, named after the unit.
        if (!u_.library)
            return {{u_.name + ".h", unitHeader()}, {u_.name + ".cpp", unitSource()}};
        std::vector<std::pair<std::string, std::string>> out;
        std::ostringstream all;
        all << banner() << "#pragma once\n\n// Every type of the library.\n#include \"" << typesName() << ".h\"\n";
        // The umbrella header includes the types header, then every part in order.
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
    // File names number parts from 1: part 0 is written as <Lib>Part1.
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
        // Enumerations and aliases come first because the array classes and class declarations
        // later in the header name them.
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Enum)
                enumDeclaration(h, d);
            else if (d.kind == DeclKind::Alias)
                h << "using " << d.binding << " = " << findScalar(d.scalar)->field << ";\n"
                  << "extern const TScalarTypeInfo TypeInfo_" << d.binding << ";\n\n";
        // Classes and element classes are only forward-declared here, with their descriptors, so
        // the array classes below can name them.
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Class || d.kind == DeclKind::Element)
                h << "class " << d.binding << ";\n"
                  << "extern const TRemotableClassInfo TypeInfo_" << d.binding << ";\n";
        // Array descriptors are declared before the array classes because each class's StaticInfo
        // refers to its descriptor.
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Array)
                h << "extern const TArrayTypeInfo TypeInfo_" << d.binding << ";\n";
        h << "\n";
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Array)
                arrayDeclaration(h, d);
    }

    // With the default -1 only declarations never assigned a part are written; a library part
    // passes its number and gets only its own classes.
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

    // With objectArrays false, arrays of objects get only their descriptor here; their functions
    // are written with their item class's part.
    void typeDefinitions(std::ostream &s, bool objectArrays) const
    {
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Enum)
                enumDefinition(s, d);
            else if (d.kind == DeclKind::Alias)
                s << "constinit const TScalarTypeInfo TypeInfo_" << d.binding << "{{TSoapTypeKind::Scalar, "
                  << cppString(d.xmlName) << "}, "
                  << "TXSScalar::" << scalarEnum(d.scalar) << ", "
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
        // Each member that is a class, or an array of classes, needs that class complete; a unit's
        // own classes are already in its header, so only another unit's classes, or any class of a
        // library, add a header.
        std::set<std::string> headers;
        for (const Member &m : d.members) {
            const MemberKind k = kindOf(m.type);
            const Decl *cls = k.isClass()                             ? k.decl
                              : k.isArray() && isObjectArray(*k.decl) ? r_.find(k.decl->itemType)
                                                                      : nullptr;
            if (cls && (cls->owner != u_.name || u_.library))
                headers.insert(r_.headerOf(*cls));
        }
        return headers;
    }

    std::string unitHeader() const
    {
        std::ostringstream h;
        // The unit header includes only the used libraries' types headers: forward declarations
        // suffice because class members are held by std::unique_ptr and destroyed out of line.
        h << banner() << "#pragma once\n\n#include \"IInvokable.h\"\n" << commonIncludes();
        for (const Unit *library : u_.uses)
            h << "#include \"" << library->name << "Types.h\"\n";
        // TSoapSettings is only forward-declared since Register takes it by reference.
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
            // An array of another unit's class, defined here, needs that class complete for its
            // functions.
            if (d.kind == DeclKind::Array && isObjectArray(d) && r_.find(d.itemType)->owner != u_.name)
                headers.insert(r_.headerOf(*r_.find(d.itemType)));
        }
        std::ostringstream s;
        s << banner() << "#include \"" << u_.name << ".h\"\n\n";
        for (const std::string &header : headers)
            s << "#include \"" << header << "\"\n";
        s << "#include \"SoapRegistrationTable.h\"\n#include \"SoapSettingIds.h\"\n#include \"TSoapXmlReader.h\"\n\n"
          << "namespace " << u_.name << " {\n\n";
        // A plain unit has one source, so it defines its arrays of objects too.
        typeDefinitions(s, true);
        for (const Decl &d : u_.decls)
            if (d.kind == DeclKind::Class || d.kind == DeclKind::Element)
                classDefinition(s, d);
        for (const Interface &i : u_.interfaces)
            interfaceDefinition(s, i);
        // The table comes last, after the interface descriptors whose addresses it takes.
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
        // A part header needs only the types header, since other classes are reached through its
        // forward declarations.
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
        // The part's own header is already included first, so it is dropped from the list.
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
        // Only scalars an alias may name are listed; at() throws std::out_of_range for any other,
        // such as decimal.
        static const std::map<std::string, std::string> names = {
            {"string", "String"}, {"widestring", "String"}, {"int", "Int"},
            {"long", "Long"},     {"short", "Short"},       {"unsignedByte", "UnsignedByte"},
            {"double", "Double"}, {"boolean", "Boolean"},   {"anyType", "AnyType"}};
        return names.at(scalar);
    }

    // --- enumerations and arrays -------------------------------------------

    void enumDeclaration(std::ostream &h, const Decl &d) const
    {
        // Values pass through cppName in order, so enumerator i has value i as in any enum class,
        // matching its name's index in Values_.
        h << "enum class " << d.binding << " {";
        for (std::size_t i = 0; i < d.values.size(); ++i)
            h << (i ? ", " : " ") << cppName(d.values[i]);
        h << " };\nextern const TEnumTypeInfo TypeInfo_" << d.binding << ";\n\n";
    }

    void enumDefinition(std::ostream &s, const Decl &d) const
    {
        // Values_ arrays sit in an anonymous namespace, private to this generated file; the
        // descriptor names the type by its binding, not its XML name.
        s << "namespace {\nconstexpr const char *Values_" << d.binding << "[] = {";
        for (std::size_t i = 0; i < d.values.size(); ++i)
            s << (i ? ", " : "") << cppString(d.values[i]);
        s << "};\n} // namespace\n"
          << "constinit const TEnumTypeInfo TypeInfo_" << d.binding << "{{TSoapTypeKind::Enumeration, "
          << cppString(d.binding) << "}, Values_" << d.binding << "};\n\n";
    }

    bool isObjectArray(const Decl &array) const
    {
        // An array holds objects when its item type is a data or element class; a scalar, alias or
        // enumeration item gives a value array.
        const Decl *item = r_.find(array.itemType);
        return item && (item->kind == DeclKind::Class || item->kind == DeclKind::Element);
    }

    std::string itemCppType(const Decl &array) const
    {
        // An alias item uses its scalar's member type; a declared type uses its qualified name.
        if (const Scalar *s = r_.scalarOf(array.itemType))
            return s->field;
        return r_.qualified(*r_.find(array.itemType));
    }

    void arrayDeclaration(std::ostream &h, const Decl &d) const
    {
        // An array of objects declares its special members out of line, so the header compiles
        // while the item class is only forward-declared.
        if (isObjectArray(d)) {
            h << "// Owns its elements.\nclass " << d.binding << " final : public TObjectArray<" << itemCppType(d)
              << "> {\npublic:\n"
              << "    " << d.binding << "();\n"
              << "    " << d.binding << "(" << d.binding << " &&) noexcept;\n"
              << "    " << d.binding << " &operator=(" << d.binding << " &&) noexcept;\n"
              << "    ~" << d.binding << "() override;\n";
        } else {
            // Value arrays of owned scalars are refused here, when the header is written, at the
            // array's location.
            if (r_.scalarOf(d.itemType) && r_.scalarOf(d.itemType)->object)
                fail(d.at, "arrays of decimal or dateTime objects are not supported");
            h << "class " << d.binding << " final : public TValueArray<" << itemCppType(d) << "> {\npublic:\n"
              << "    using TValueArray::TValueArray;\n";
        }
        // Both kinds expose their descriptor and an Item accessor defined in arrayDefinition.
        h << "    static constexpr const TArrayTypeInfo &StaticInfo = TypeInfo_" << d.binding << ";\n"
          << "    const TArrayTypeInfo &ArrayInfo() const override { return StaticInfo; }\n"
          << "    TSoapValue Item(int index) const override;\n};\n\n";
    }

    void arrayInfoDefinition(std::ostream &s, const Decl &d) const
    {
        // The descriptor pairs the array's binding with its item type's descriptor from
        // Resolved::info.
        s << "constinit const TArrayTypeInfo TypeInfo_" << d.binding << "{{TSoapTypeKind::Array, "
          << cppString(d.binding) << "}, " << r_.info(d.itemType) << "};\n";
    }

    // The array's own functions: an array of objects needs its item class complete.
    void arrayDefinition(std::ostream &s, const Decl &d) const
    {
        const Decl *item = r_.find(d.itemType);
        if (isObjectArray(d)) {
            // The defaulted special members are defined here, where the item class is complete.
            s << d.binding << "::" << d.binding << "() = default;\n"
              << d.binding << "::" << d.binding << "(" << d.binding << " &&) noexcept = default;\n"
              << d.binding << " &" << d.binding << "::operator=(" << d.binding << " &&) noexcept = default;\n"
              << d.binding << "::~" << d.binding << "() = default;\n"
              << "TSoapValue " << d.binding << "::Item(int index) const\n{\n"
              << "    return SoapValueOf(static_cast<const TRemotable *>((*this)[index]));\n}\n\n";
        } else if (item && item->kind == DeclKind::Enum) {
            // Enumeration items are passed as int together with the enumeration's descriptor.
            s << "TSoapValue " << d.binding << "::Item(int index) const\n{\n"
              << "    return EnumSoapValue(" << r_.typeInfo(*item) << ", int((*this)[index]));\n}\n\n";
        } else {
            s << "TSoapValue " << d.binding << "::Item(int index) const { return SoapValueOf((*this)[index]); }\n\n";
        }
    }

    // --- data classes --------------------------------------------------------

    struct MemberKind {
        // For a known type exactly one field is set; an alias fills scalar, as its scalar would.
        const Scalar *scalar = nullptr; // scalar or alias
        const Decl *decl = nullptr;     // class, element, array or enum
        bool isClass() const { return decl && (decl->kind == DeclKind::Class || decl->kind == DeclKind::Element); }
        bool isArray() const { return decl && decl->kind == DeclKind::Array; }
        bool isEnum() const { return decl && decl->kind == DeclKind::Enum; }
    };

    MemberKind kindOf(const std::string &type) const
    {
        MemberKind k;
        // scalarOf answers for aliases too, so decl is looked up only for classes, arrays and
        // enumerations.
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
            // One owned scalar, class member or array of objects is enough for the class to
            // declare its constructor and destructor out of line.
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
        // Props is declared only for classes with members; classDefinition writes {} in its place
        // otherwise.
        if (!d.members.empty())
            h << "    static const TPropInfo Props[]; // the members in wire order, read through StaticInfo\n";
        for (const Member &m : d.members)
            accessors(h, d, m);
        h << "\nprivate:\n";
        for (const Member &m : d.members) {
            const MemberKind k = kindOf(m.type);
            const std::string id = memberId(d, m);
            // A class member is held as std::unique_ptr, every other member by its plain type;
            // "{}" value-initialises each field.
            std::string type = k.scalar ? k.scalar->field : r_.qualified(*k.decl);
            if (k.isClass())
                type = "std::unique_ptr<" + type + ">";
            h << "    " << type << " F" << id << "{};\n";
            // Flag bit 1 marks an optional member and adds a presence flag that each setter sets.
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
        // Plain scalars get an inline getter and setter with the table's getter and setter types.
        if (k.scalar && !k.scalar->object) {
            h << "    " << declare(k.scalar->getter, id) << "() const { return F" << id << "; }\n"
              << "    void Set" << id << "(" << declare(k.scalar->setter, "value") << ") { F" << id << " = value;"
              << presence << " }\n";
        } else if (k.isEnum()) {
            const std::string t = r_.qualified(*k.decl);
            h << "    " << t << " " << id << "() const { return F" << id << "; }\n"
              << "    void Set" << id << "(" << t << " value) { F" << id << " = value;" << presence << " }\n";
        } else if (k.scalar) { // decimal, dateTime: owned objects
            // Owned scalars and classes are held by std::unique_ptr: the getter returns the raw
            // pointer and the setter, defined out of line, takes ownership.
            h << "    " << declare(k.scalar->getter, id) << "() const { return F" << id << ".get(); }\n"
              << "    void Set" << id << "(" << k.scalar->setter << " value);\n";
        } else if (k.isClass()) {
            const std::string t = r_.qualified(*k.decl);
            h << "    " << t << " *" << id << "() const { return F" << id << ".get(); }\n"
              << "    void Set" << id << "(std::unique_ptr<" << t << "> value);\n";
        } else {
            // Arrays are returned by const reference and set by value through an out-of-line
            // setter.
            const std::string t = r_.qualified(*k.decl);
            h << "    const " << t << " &" << id << "() const { return F" << id << "; }\n"
              << "    void Set" << id << "(" << t << " value);\n";
        }
        // Optional members also expose a read-only presence test.
        if (optional)
            h << "    bool " << id << "_Specified() const { return F" << id << "_Specified; }\n";
    }

    void elementDeclaration(std::ostream &h, const Decl &d) const
    {
        // An element class inherits every member from its data class and adds only its own
        // descriptor and factory.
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
        // The setter gets std::move(v), so owned values hand their ownership to the object.
        const std::string set = "static_cast<" + d.binding + " &>(o).Set" + id + "(std::move(v));";
        std::string read;
        // Scalars are read into a value-initialised member type, enumerations through their
        // descriptor, classes into a std::unique_ptr, arrays of enumerations through
        // SoapReadEnumArray and other arrays through SoapRead.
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
        // The callback receives the object as TRemotable and casts it to this class before
        // setting.
        return "[](TRemotable &o, const TSoapXmlNode &n) { " + read + set + " }";
    }

    void classDefinition(std::ostream &s, const Decl &d) const
    {
        const std::string c = d.binding;
        if (!d.members.empty()) {
            // One Props row per member, in member order: XML name, descriptor, flags, a presence
            // test or nullptr, a getter wrapping the field as a TSoapValue, and the reader.
            s << "constinit const TPropInfo " << c << "::Props[] = {\n";
            for (const Member &m : d.members) {
                const MemberKind k = kindOf(m.type);
                const std::string id = memberId(d, m);
                const std::string self = "static_cast<const " + c + " &>(o)";
                std::string value = "SoapValueOf(" + self + ".F" + id + ")";
                // Enumerations are wrapped as int with their descriptor, as array items are.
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
        // An element class's descriptor points at its data class's descriptor; a data class has
        // nullptr there.
        const std::string parent = d.kind == DeclKind::Element ? "&" + r_.typeInfo(*r_.find(d.parent)) : "nullptr";
        s << "constinit const TRemotableClassInfo TypeInfo_" << c << "{{TSoapTypeKind::Class, " << cppString(c) << "}, "
          << parent << ", " << (d.members.empty() ? "{}" : c + "::Props") << ", &" << c << "::Create};\n"
          << "TRemotable *" << c << "::Create() { return new " << c << "; }\n";
        // Only data classes define the constructor and destructor; element classes inherit them.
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
        // Defines the setters that accessors declares without a body: owned scalars, classes and
        // arrays.
        for (const Member &m : d.members) {
            const MemberKind k = kindOf(m.type);
            if (!(k.scalar && k.scalar->object) && !k.isClass() && !k.isArray())
                continue;
            const std::string id = memberId(d, m);
            // An owned scalar's setter takes the table's setter type, e.g.
            // std::unique_ptr<TXSDecimal> for decimal.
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
        // Inout and out parameters are references to the member type, e.g. an out int gives int &
        // and a class gives a reference to its std::unique_ptr.
        if (p.direction != Param::In) {
            std::string t = k.scalar ? k.scalar->field : r_.qualified(*k.decl);
            if (k.isClass())
                t = "std::unique_ptr<" + t + ">";
            return t + " &";
        }
        // In parameters: scalars by their in-parameter type, classes by const pointer, arrays by
        // const reference, enumerations by value.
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
        // A procedure returns void; a class result is returned as std::unique_ptr.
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
            // Each operation becomes a pure virtual method named through cppName.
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
            // Operations without parameters get no Params_ array, and their Methods_ row holds {}
            // instead.
            if (op.params.empty())
                continue;
            s << "constinit const TParamInfo Params_" << i.name << "_" << cppName(op.name) << "[] = {\n";
            for (const Param &p : op.params)
                s << "    {" << cppString(p.name) << ", " << r_.info(p.type) << ", TParamDirection::"
                  << (p.direction == Param::In      ? "In"
                      : p.direction == Param::InOut ? "InOut"
                                                    : "Out")
                  << "},\n";
            s << "};\n";
        }
        s << "constinit const TMethodInfo Methods_" << i.name << "[] = {\n";
        for (const Operation &op : i.ops)
            s << "    {" << cppString(op.name) << ", "
              << (op.params.empty() ? "{}" : "Params_" + i.name + "_" + cppName(op.name)) << ", "
              << (op.result.empty() ? "nullptr" : r_.info(op.result)) << "},\n";
        // The interface descriptor carries the name, the identifier text as written and the method
        // rows.
        s << "};\n} // namespace\n"
          << "constinit const TIntfInfo " << i.name << "::StaticInfo{" << cppString(i.name) << ", " << cppString(i.guid)
          << ", Methods_" << i.name << "};\n\n";
    }

    // --- registration --------------------------------------------------------

    // The registration table's rows, written as C++ initialisers.
    struct Table {
        // Rows are flattened: a text row holds the index of its first term and its term count, and
        // operation and type rows refer to their params and item names the same way.
        std::vector<std::string> terms, texts, interfaces, operations, params, types, itemNames;
        std::map<std::string, int> textIndex;      // by the text's terms
        std::map<std::string, int> namespaceIndex; // namespace name -> its text
    };

    // A text's index in the table; a lone namespace name is that namespace's text.
    int text(Table &t, const Expr &e) const
    {
        // A lone namespace name reuses that namespace's text; any namespace an expression names
        // was declared earlier in the file, so its index is already set.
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
        // Identical term lists share one text row, e.g. two interfaces with the same action
        // expression.
        if (auto it = t.textIndex.find(key); it != t.textIndex.end())
            return it->second;
        // With 3 terms already stored, a new two-term text becomes the row {3, 2}.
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
        // An operation without a method line gets false, an empty return name and flags 0.
        t.operations.push_back(
            "{&" + i.name + "::StaticInfo, " + cppString(op.name) + ", "
            + (op.method ? "true, " + cppString(op.method->returnName) + ", " + std::to_string(op.method->flags)
                         : std::string("false, \"\", 0"))
            + ", " + std::to_string(first) + ", " + std::to_string(t.params.size() - first) + "}");
    }

    void typeRow(Table &t, const Decl &d) const
    {
        // Data and element classes register as classes, every other type by its descriptor; the
        // XML name is left empty when it equals the binding.
        const bool isClass = d.kind == DeclKind::Class || d.kind == DeclKind::Element;
        const std::size_t first = t.itemNames.size();
        // Each member with an item name adds a row, and the type row records where its rows start
        // and how many there are.
        for (const Member &m : d.members)
            if (!m.item.empty())
                t.itemNames.push_back("{" + cppString(m.name) + ", " + cppString(m.item) + "}");
        t.types.push_back(std::string("{SoapTable::TypeKind::") + (isClass ? "Class" : "Info") + ", &" + r_.typeInfo(d)
                          + ", " + std::to_string(text(t, d.ns)) + ", " + cppString(d.binding) + ", "
                          + cppString(d.binding == d.xmlName ? "" : d.xmlName) + ", " + std::to_string(first) + ", "
                          + std::to_string(t.itemNames.size() - first) + "}");
    }

    static void rows(std::ostream &s, const char *type, const char *name, const std::vector<std::string> &rows)
    {
        // An empty list writes no array, and span then writes {} in its place.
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
        // Namespaces get their texts first, in declaration order, so expressions naming them find
        // the index.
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
            // Registered names resolve, as the resolver checked them against the used libraries.
            const Decl &d = *r_.find(shared.binding);
            typeRow(t, d);
            // A shared data class brings its element classes right after it, in the order
            // elementsOf lists them.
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
        // The table lists every array, or {}, in a fixed order; Register passes it with the
        // settings to RegisterSoapTable.
        s << "static constexpr TSoapRegistrationTable kRegistrations{" << span(t.terms, "kTerms") << ", "
          << span(t.texts, "kTexts") << ", " << span(t.interfaces, "kInterfaces") << ", "
          << span(t.operations, "kOperations") << ", " << span(t.params, "kParams") << ", " << span(t.types, "kTypes")
          << ", " << span(t.itemNames, "kItemNames") << "};\n\n"
          << "void Register(const TSoapSettings &settings) { RegisterSoapTable(kRegistrations, settings); }\n\n";
    }

    const Unit &u_;
    const Resolved &r_;
};

} // namespace

std::vector<std::pair<std::string, std::string>> unitFiles(const Unit &unit, const Resolved &r, int parts)
{
    return Writer(unit, r).files(parts);
}

std::string settingsHeader(const std::vector<Setting> &settings)
{
    std::ostringstream h;
    h << "// Generated by soapgen from the settings definition. Edit the definition, not this file.\n\n"
      << "#pragma once\n\n// Namespace parts of the bindings that a deployment sets.\nenum class SoapSetting {\n";
    // Enumerators follow the settings' file order, so each SoapSetting value indexes
    // kSoapSettingDefs and stays below kSoapSettingCount.
    for (const Setting &s : settings)
        h << "    " << s.name << ",\n";
    h << "};\n\nstruct TSoapSettingDef {\n    const char *Name;\n    const char *Default;\n};\n\n"
      << "inline constexpr TSoapSettingDef kSoapSettingDefs[] = {\n";
    for (const Setting &s : settings)
        h << "    {" << cppString(s.name) << ", " << cppString(s.defaultValue) << "},\n";
    h << "};\n\ninline constexpr int kSoapSettingCount = " << settings.size() << ";\n";
    return h.str();
}

} // namespace soapgen
