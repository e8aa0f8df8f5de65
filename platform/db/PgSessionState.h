#pragma once

#include "PgDriver.h"

#include <QVariant>
#include <libpq-fe.h>
#include <vector>

// What a list's later batches carry to another session (the module's reading
// connection, maybe a pooled backend or a standby) so that they read as the
// host's session does: the settings the ERP's session routines keep (the
// current company) and those that change how the server reads and writes
// dates, names and numbers, and the position of the primary's WAL when the
// list opened, which a standby must have replayed before it serves the list
// (the user always sees what was saved before the list opened).
class PgSessionState {
public:
    // Reads the state as one more statement of a run on the host's session.
    static const PgDriver::Statement &readStatement();
    static PgSessionState fromResult(const PGresult *result);

    // The statements that give a reading transaction these settings, each
    // local to it (SET LOCAL); every value travels bound. Valid while this
    // object lives.
    PgDriver::Statement applyStatement() const;

    // True when the server of `result` (a run of caughtUpStatement) has
    // replayed past the position; a primary always has.
    PgDriver::Statement caughtUpStatement() const;
    bool hasPosition() const { return !position_.empty() && !position_.front().value.isNull(); }

private:
    std::vector<PgDriver::BoundValue> values_;   // the settings in table order
    std::vector<PgDriver::BoundValue> position_; // the WAL position, null on a standby
};
