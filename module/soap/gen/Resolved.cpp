/*
 * Resolves one unit against the libraries it uses: the constructor first gives every declaration a
 * unique C++ binding name and indexes it, then checks types, interfaces and registered shared
 * types, since those checks look names up through find. Lookups search the unit's own index before
 * each library in turn.
 */
#include "Resolved.h"

#include "CppNames.h"

#include <set>
#include <utility>

namespace soapgen {

Resolved::Resolved(Unit &unit, std::vector<const Resolved *> libraries) : unit_(unit), libraries_(std::move(libraries))
{
    // Must run first: the checks below look types up through byBinding_, which it fills.
    nameBindings();
    for (const Decl &d : unit_.decls)
        check(d);
    for (const Interface &i : unit_.interfaces)
        check(i);
    checkRegisters();
}

const Decl *Resolved::find(const std::string &binding) const
{
    auto it = byBinding_.find(binding);
    if (it != byBinding_.end())
        return it->second;
    // Libraries are searched in the order given, and the first one that knows the name wins.
    for (const Resolved *library : libraries_)
        if (const Decl *d = library->find(binding))
            return d;
    return nullptr;
}

std::vector<const Decl *> Resolved::elementsOf(const Decl &cls) const
{
    std::vector<const Decl *> found;
    // Only the declarations of the unit that owns the class are scanned.
    const Resolved *owner = ownerOf(cls);
    for (const Decl &d : owner->unit_.decls)
        if (d.kind == DeclKind::Element && d.parent == cls.binding)
            found.push_back(&d);
    return found;
}

std::string Resolved::info(const std::string &type) const
{
    if (const Scalar *s = findScalar(type))
        return std::string("&") + s->info;
    // Expects a type that passed requireType; a scalar gives its descriptor name, anything else
    // its TypeInfo_ object, both with '&' in front.
    return "&" + typeInfo(*find(type));
}

const Scalar *Resolved::scalarOf(const std::string &type) const
{
    if (const Scalar *s = findScalar(type))
        return s;
    const Decl &d = *find(type);
    // An alias answers with the scalar it names, so callers treat it like that scalar.
    return d.kind == DeclKind::Alias ? findScalar(d.scalar) : nullptr;
}

std::string Resolved::headerOf(const Decl &d) const
{
    // Part 0 of library Shop gives ShopPart1.h; a declaration with no part (-1) gives Shop.h.
    return d.part < 0 ? d.owner + ".h" : d.owner + "Part" + std::to_string(d.part + 1) + ".h";
}

const Decl *Resolved::classDecl(const Decl &d) const { return d.kind == DeclKind::Element ? find(d.parent) : &d; }

const Resolved *Resolved::ownerOf(const Decl &d) const
{
    if (d.owner == unit_.name)
        return this;
    for (const Resolved *library : libraries_)
        if (library->unit_.name == d.owner)
            return library;
    throw DefError("internal: no owner for " + d.binding);
}

void Resolved::checkRegisters() const
{
    std::set<std::string> seen;
    for (const SharedType &r : unit_.registers) {
        const Decl *d = nullptr;
        // Registered names are looked up in the used libraries only, never among the unit's own
        // types.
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

void Resolved::nameBindings()
{
    // Library bindings are reserved first, so a unit type that would share one gets a numbered
    // name; interface names are reserved too and may not repeat.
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
            // A 'class ... element' element takes the last data class above it; a named one is
            // looked up among the types indexed so far, so its data class must come earlier. Both
            // copy the parent's XML name and namespace.
            const Decl *parent = d.elementOfPrevious ? lastClass : find(d.parent);
            if (!parent || parent->kind != DeclKind::Class)
                fail(d.at, "element needs a data class declared before it: '" + d.parent + "'");
            d.parent = parent->binding;
            d.xmlName = parent->xmlName;
            d.ns = parent->ns;
        }
        d.binding = cppName(d.xmlName);
        // The C++ name of the XML name, then with 2, 3, ... appended until free: a second Order
        // becomes Order2, as does an element of class Order.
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

void Resolved::requireType(const Location &at, const std::string &type) const
{
    if (!findScalar(type) && !find(type))
        fail(at, "unknown type '" + type + "'");
}

void Resolved::check(const Decl &d) const
{
    if (d.kind == DeclKind::Array) {
        requireType(d.at, d.itemType);
        if (find(d.itemType) && find(d.itemType)->kind == DeclKind::Array)
            fail(d.at, "arrays of arrays are not supported");
    }
    if (d.kind == DeclKind::Alias) {
        const Scalar *s = findScalar(d.scalar);
        // An alias must name a built-in scalar that is neither an owned object nor schema.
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
        // Flag bit 2 marks an unbounded member and is allowed only on arrays; values above 511 are
        // rejected.
        if ((m.flags & 2) && !isArray)
            fail(m.at, "flag 2 (unbounded) needs an array member");
        if (m.flags > 511)
            fail(m.at, "unknown flags");
        const std::string id = memberIdentifier(d.binding, m.name);
        // Each member produces these five identifiers in the class, and the class's own binding is
        // in the set too, so none may repeat.
        for (const std::string &generated : {id, "Set" + id, id + "_Specified", "F" + id, "F" + id + "_Specified"})
            if (!identifiers.insert(generated).second)
                fail(m.at, "member " + m.name + " clashes with another member's C++ name " + generated);
    }
}

void Resolved::check(const Interface &i) const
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
        // The result element is the method line's return name or else the operation name plus
        // "Result", e.g. GetPrice gives GetPriceResult; every param line must name it or a
        // parameter.
        const std::string resultElement = op.method && !op.method->returnName.empty() ? op.method->returnName
                                                                                      : op.name + "Result";
        for (const ParamReg &r : op.paramRegs)
            if (!params.count(r.name) && r.name != resultElement)
                fail(op.at, "'param " + r.name + "' is neither a parameter nor the result element " + resultElement);
    }
}

} // namespace soapgen
