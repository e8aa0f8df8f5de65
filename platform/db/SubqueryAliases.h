#pragma once

#include "GroupTree.h"

namespace OracleAdapter {

// PostgreSQL 15 wants an alias on every subquery in FROM; Oracle does not (10
// of OracleAdapter.cpp's list). Gives those of this level of the tree without
// one `__sub_<n>`, counting on from `counter`.
void aliasSubqueries(Nodes &level, int &counter);

} // namespace OracleAdapter
