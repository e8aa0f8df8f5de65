#pragma once

#include "PgDriver.h"
#include "PgNamedStatements.h"
#include "PgSessionState.h"

#include <QByteArray>
#include <QObject>
#include <libpq-fe.h>
#include <optional>
#include <vector>

class QTimer;

// The module's own connection where lists read their later batches, to the
// server the deployment names (a standby, a pooler's reading pool), as the
// read-only login it names. It holds nothing between batches: each batch is
// one round trip of its own short read-only transaction, which takes the
// host session's settings with SET LOCAL and first checks that the server has
// replayed what the primary had written when the list opened. So any pooled
// backend, or any standby, may serve any batch, and none is ever left idle in
// a transaction.
//
// A target holding another database than the session's (a setting made for
// another site) serves nothing: the session's connection reads every batch.
//
// It is opened when a batch first needs it and closed when no batch has come
// for a minute (with an event loop to measure that). A connection the server
// ended is opened again at the next batch.
//
// A batch's text runs as a statement the connection keeps under a name (see
// PgNamedStatements), so that the server parses the texts a list sends again
// and again once per connection. Where the transactions do not keep them (a
// transaction pool, which hands each transaction to any server connection and
// resets it after), the server answers that a statement it held is gone: that
// batch parses its text again in the round trip it retries in, and once a
// second statement has vanished since the connection opened, the connection
// sends its batches unnamed for the rest of its life: a pool keeps nothing. A
// connection of its own loses statements only with its session, and a new
// session holds none: nothing is lost there.
class PgReadingConnection : public QObject {
    Q_OBJECT
public:
    explicit PgReadingConnection(QByteArray conninfo);
    ~PgReadingConnection() override;

    // The batch's rows; nothing when this side cannot serve it now (it cannot
    // connect, or its server is behind the list's opening for longer than a
    // moment), so that the host's session serves it instead. Raises what the
    // query itself raised.
    std::optional<PgDriver::Result> read(const QByteArray &query, const std::vector<PgDriver::BoundValue> &values,
                                         const PgSessionState &state);

    bool connected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }
    int backendPid() const { return connected() ? PQbackendPID(conn_) : 0; }
    // Whether its batches run as named statements (false once its transactions
    // turned out not to keep them).
    bool keepsStatements() const { return keepsStatements_; }
    // The session itself, for what must look at it from inside (tests).
    PGconn *connection() const { return conn_; }

private:
    bool connect();
    void disconnect();
    bool waitUntilCaughtUp(const PgSessionState &state);
    void statementLost();

    QByteArray conninfo_;
    PGconn *conn_ = nullptr;
    bool otherDatabase_ = false;     // the target is not the session's database: it serves nothing
    PgDriver::UntypedTexts untyped_; // what this connection's batches learned (see TextMemo)
    QTimer *idle_ = nullptr;
    PgNamedStatements named_;
    int lostSinceConnected_ = 0;
    bool keepsStatements_ = true; // the deployment's shape does not change: kept across reconnections
};
