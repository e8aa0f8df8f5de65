#pragma once

#include "Model.h"
#include "Resolved.h"

namespace soapgen {

// Puts each data class of a library in one of `parts` parts, its element classes with
// it, in declaration order: the parts' largest member count (one more per class) is
// the smallest such a split allows, since the members' code is what costs compiling.
void splitLibrary(Unit &library, const Resolved &r, int parts);

} // namespace soapgen
