#pragma once

// The current user's denials on the running screen, read from the session
// package: may not insert, may not change, may not delete.
struct TPermissoes {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Runs the permission query on a temporary query on "Data_Base"; a value of 1
// denies, anything else (NULL included) allows. Failures propagate.
// `antes`, when given, is a query its caller opens first: it opens in the
// same round trip (TQuery::OpenTogether).
class TQuery;
TPermissoes LePermissoes(TQuery *antes = nullptr);
// Asks the permission query to be read ahead (TQuery::ReadAhead): the next
// LePermissoes in this event then costs no round trip of its own.
void LePermissoesAdiante();
