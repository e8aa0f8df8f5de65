#pragma once

#include "Model.h"
#include "Scalars.h"

#include <map>
#include <string>
#include <vector>

namespace soapgen {

// A unit with its binding names given and its references checked against
// itself and the libraries it uses.
class Resolved {
public:
    Resolved(Unit &unit, std::vector<const Resolved *> libraries);

    const Unit &unit() const { return unit_; }

    // A type by binding name: the unit's own, then those of the libraries it uses.
    const Decl *find(const std::string &binding) const;

    // The element classes declared for a data class, in declaration order.
    std::vector<const Decl *> elementsOf(const Decl &cls) const;

    // The run-time descriptor of a type reference.
    std::string info(const std::string &type) const;

    std::string qualified(const Decl &d) const { return "::" + d.owner + "::" + d.binding; }
    std::string typeInfo(const Decl &d) const { return "::" + d.owner + "::TypeInfo_" + d.binding; }

    // The scalar behind a type, or null for classes, arrays and enumerations.
    const Scalar *scalarOf(const std::string &type) const;

    // The header that defines a class: its library part, or its unit's header.
    std::string headerOf(const Decl &d) const;

    const Decl *classDecl(const Decl &d) const;

private:
    const Resolved *ownerOf(const Decl &d) const;
    void checkRegisters() const;
    void nameBindings();
    void requireType(const Location &at, const std::string &type) const;
    void check(const Decl &d) const;
    void check(const Interface &i) const;

    Unit &unit_;
    std::vector<const Resolved *> libraries_;
    std::map<std::string, const Decl *> byBinding_;
};

} // namespace soapgen
