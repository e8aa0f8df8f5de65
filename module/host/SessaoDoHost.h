#pragma once

#include <libpq-fe.h>

// What DBSync asks of the host's connection before it adopts it: one whole
// database session, holding the rights of role VERAN_USER that the ERP opened
// at login. Behind a pooler in transaction mode neither holds (the session
// state stays with a server process the host no longer has, or the pooler's
// reset takes it back after each transaction): the module would fail later,
// query by query, so it refuses here and says why.
//
// Costs one round trip of two small statements, once per hand-over; raises
// Exception.
void VerificaSessaoDoHost(PGconn *conexao);
