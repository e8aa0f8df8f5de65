#pragma once

#include "PgDriver.h"

#include <QStringList>
#include <QVariant>
#include <libpq-fe.h>
#include <vector>

// What a list's later batches carry to another session (the module's reading
// connection, maybe a pooled backend or a standby) so that they read as the
// host's session does: the settings that change how the server reads and
// writes dates, names and numbers, those of the application's own the
// database names (see TDatabase::CarriedSettings), and the position of the
// primary's WAL when the list opened, which a standby must have replayed
// before it serves the list (the user always sees what was saved before the
// list opened).
class PgSessionState {
public:
    // The statements for the application's own settings besides the server's.
    class Settings {
    public:
        explicit Settings(const QStringList &applicationSettings);
        // Reads the state as one more statement of a run on the host's session.
        const PgDriver::Statement &readStatement() const { return read_; }

    private:
        friend class PgSessionState;
        PgDriver::Statement read_;
        QByteArray apply_;
    };

    static PgSessionState fromResult(const Settings &settings, const PGresult *result);

    // The statement that gives a reading transaction these settings, each
    // local to it (SET LOCAL); every value travels bound. Valid while this
    // object lives.
    PgDriver::Statement applyStatement() const;

    // Two truths of the server it runs on: it holds the database the list
    // opened in (a reading side set up for another database must never serve
    // it), and it has replayed past the position (a primary always has).
    PgDriver::Statement caughtUpStatement() const;

private:
    QByteArray apply_;
    std::vector<PgDriver::BoundValue> values_;   // the settings in table order
    std::vector<PgDriver::BoundValue> position_; // the WAL position (null on a standby), the database
};
