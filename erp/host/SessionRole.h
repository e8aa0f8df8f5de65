#pragma once

#include <QString>
#include <libpq-fe.h>

// Opens role VERAN_USER on the host's connection, as the ERP does at login
// after writing its hand-over rows: the login is no member of the role, its
// password opens it. The password is the deployment's setting, read from the
// file named by AFERICAO_ROLE_PASSWORD_FILE or from AFERICAO_ROLE_PASSWORD.
// The password is checked only on the server process that answered the
// statement before (one round trip more): a pooler in transaction mode that
// switches processes is refused before the role is set.
void OpenSessionRole(PGconn *conn); // raises std::runtime_error

// The deployment's role password; raises std::runtime_error naming the
// settings when neither is set.
QString SessionRolePassword();
