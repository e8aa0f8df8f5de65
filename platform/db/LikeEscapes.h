#pragma once

#include "TokenScan.h"

namespace OracleAdapter {

// LIKE / NOT LIKE without ESCAPE -> the same followed by `ESCAPE ''` after its
// pattern (12 of OracleAdapter.cpp's list).
Tokens withoutLikeEscapes(Tokens t);

} // namespace OracleAdapter
