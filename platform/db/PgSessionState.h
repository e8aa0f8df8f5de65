#pragma once

#include "PgDriver.h"

#include <QVariant>
#include <libpq-fe.h>
#include <vector>

// What the module's queries read of their session besides the data: the role
// set after login, the settings the ERP's session routines keep (the current
// company, the key of the pending inconsistencies) and those that change how
// the server reads dates, names and numbers. A connection of the module's own
// takes them over from the host's before it runs a query of the host's session.
class PgSessionState {
public:
    // One round trip on the connection, outside or inside its transaction.
    static PgSessionState read(PGconn *conn);

    // The role set in the session ("none" when it set none).
    const QString &role() const { return role_; }

    // The statement that gives another connection of the same login these
    // settings (the role is taken apart: it may need its password); every value
    // travels bound. Valid while this object lives.
    PgDriver::Statement applyStatement() const;

    bool operator==(const PgSessionState &other) const;
    bool operator!=(const PgSessionState &other) const { return !(*this == other); }

private:
    QString role_;
    std::vector<PgDriver::BoundValue> values_; // the settings in table order
};
