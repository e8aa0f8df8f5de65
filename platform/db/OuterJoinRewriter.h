#pragma once

#include "GroupTree.h"

namespace OracleAdapter {

// Comma joins with `(+)` -> LEFT JOIN (7 of OracleAdapter.cpp's list): rewrites
// the SELECT starting at `select` at this level of the tree, or leaves it as
// written when its form is not supported; returns the index of its last node.
int rewriteOuterJoins(Nodes &level, int select);

} // namespace OracleAdapter
