#pragma once

#include <QString>
#include <QStringList>
#include <libpq-fe.h>

// Writes the connection parameters the module reads at DBSync into the session
// table, one "*BDE*" row per "NAME=value" line, in order. Never the password: the
// module adopts the open connection and does not need it.
void WriteHandOverRows(PGconn *conn, const QStringList &lines); // raises std::runtime_error

// Makes `company` the session's current company, as the ERP does at login.
void SetSessionCompany(PGconn *conn, const QString &company); // raises std::runtime_error
