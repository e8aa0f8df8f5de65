#pragma once

#include "TokenScan.h"

#include <QVector>

#include <optional>

namespace OracleAdapter {

// The statements of a text that is one `BEGIN ...; END;` block, rewritten to
// plain SQL (5 of OracleAdapter.cpp's list); nothing when the text is no block
// or holds more than calls and DML.
std::optional<QVector<Tokens>> blockStatements(const Tokens &t);

} // namespace OracleAdapter
