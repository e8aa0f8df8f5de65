/*
 * Spreads a library's data classes over at most `parts` parts by packing them in declaration
 * order, each weighing one plus its member count, and binary-searches the smallest per-part limit
 * whose packing fits; element classes then take their data class's part.
 */
#include "LibraryParts.h"

#include <cstddef>
#include <vector>

namespace soapgen {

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
    // Weights 3, 2, 4 into two parts: limit 5 packs {3,2},{4}, while limits 4 and 3 need three
    // parts, so the search ends at 5.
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

} // namespace soapgen
