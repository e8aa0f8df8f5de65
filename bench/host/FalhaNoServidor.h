#pragma once

#include <QString>

// A cut of the load database's server in the middle of a run, as a dock sees
// one: "stop" stops the server at once (pg_ctl -m immediate) and starts it
// again `parado` ms later; "terminate" ends every session of the load
// database (pg_terminate_backend). Stopping needs the cluster's data folder
// (`pgdata`) and, as root, runs pg_ctl as the folder's owner.
namespace FalhaNoServidor {

bool Conhecida(const QString &modo); // "stop" or "terminate"

// Cuts, and says what was done; raises std::runtime_error when it could not.
QString Provoca(const QString &modo, const QString &pgdata, int parado);

} // namespace FalhaNoServidor
