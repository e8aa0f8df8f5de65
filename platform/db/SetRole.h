#pragma once

#include "OracleAdapter.h"
#include "ParameterIndex.h"
#include "TokenScan.h"

#include <optional>

// SET ROLE r IDENTIFIED BY pwd (8 of OracleAdapter.cpp's list).
namespace OracleAdapter {

struct SetRole {
    bool wellFormed = false;
    int role = -1;
    int passwordBegin = 0; // token range of the password (whole tail when malformed)
    int passwordEnd = 0;
};

// The SET ROLE ... IDENTIFIED BY of the text, well formed or not; nothing for
// any other text.
std::optional<SetRole> findSetRole(const Tokens &t);

// A password written into the text is no parameter, whatever it looks like.
ParameterIndex parametersOf(const Tokens &t, const std::optional<SetRole> &role);

// The statement that checks a role's password: `SELECT gateRoutine(role, password)`
// with the two arguments as given (a literal, a $n). Throws EDatabaseError
// unless `gateRoutine` is a plain, maybe qualified, name: none configured.
QString roleGateCall(const QString &gateRoutine, const QString &role, const QString &password);

// The role check and the SET ROLE, the password only in `secrets`; the check
// calls `gateRoutine`, the server routine that opens the role to the login by
// its password (`routine(role, password)`). Throws EDatabaseError, without
// the password, when the SET ROLE is not well formed or no routine is named.
AdaptedSql adaptSetRole(const Tokens &t, const SetRole &r, const QString &gateRoutine);

} // namespace OracleAdapter
