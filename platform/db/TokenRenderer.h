#pragma once

#include "ParameterIndex.h"
#include "TokenScan.h"

#include <QString>

namespace OracleAdapter {

// The PostgreSQL text of the tokens, with the rewrites that each look at one
// token or one dotted name only (1-4, 6 and 9 of OracleAdapter.cpp's list).
QString renderTokens(const Tokens &t, const ParameterIndex &params);

} // namespace OracleAdapter
