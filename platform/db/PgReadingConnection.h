#pragma once

#include "PgDriver.h"
#include "PgSessionState.h"

#include <QObject>
#include <functional>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class QTimer;

// The module's own read-only connection, where the cursors of lists live so
// that the host's connection is never left inside a transaction of ours
// between two events, whatever the host does with it meanwhile.
//
// Cursors are declared WITH HOLD inside a read-only transaction of this
// connection that stays open while they are read: the server then computes
// only the rows asked for, and each cursor keeps the snapshot of its own
// declaration (a list reads the rows as they were when it opened). Committing
// that transaction makes the server keep the rows not read yet, so that no
// snapshot is held for long: it happens when the last cursor of the
// transaction closes, or, when the transaction has sat idle for
// AFERICAO_LIST_IDLE_SECONDS (default 300), in the background, driven by the
// event loop, so that the screen does not wait for it. An error of that commit
// is the cursors': their next fetch raises it. Closing a cursor does not wait
// either; its answer is read before the next command.
class PgReadingConnection : public QObject {
    Q_OBJECT
public:
    // A connection with the settings of `like` (server, database, login); null
    // when it cannot be opened.
    static std::unique_ptr<PgReadingConnection> open(PGconn *like);
    ~PgReadingConnection() override;

    bool usable() const { return PQstatus(conn_) == CONNECTION_OK; }
    int backendPid() const { return PQbackendPID(conn_); }
    bool inTransaction() const { return inTransaction_; }

    // Gives this connection the host session's role; one the login is no
    // member of is opened with `password` (asked only then), as SET ROLE ...
    // IDENTIFIED BY does. Only between reading transactions: raises when the
    // role differs inside one, or cannot be taken.
    void takeRole(const QString &role, const std::function<QString()> &password);

    // Declares the cursor for the query under the host session's settings and
    // reads its first batch. A query that writes fails with SQLSTATE 25006.
    PgDriver::Result declare(const QByteArray &cursor, const QByteArray &query,
                             const std::vector<PgDriver::BoundValue> &values, int firstBatch,
                             const PgSessionState &state);
    PgDriver::Result fetch(const QByteArray &cursor, int count);
    void close(const QByteArray &cursor); // never raises

private:
    explicit PgReadingConnection(PGconn *conn);

    enum class Sent { Nothing, Close, Commit };
    void send(const QByteArray &text, Sent what);
    bool collect(bool wait);       // reads the answer to what was sent; true once it is in
    void answered();
    void armIdleTimer();
    bool loginIsMemberOf(const std::vector<PgDriver::BoundValue> &role);
    void keepRemainingRows();      // the idle timer: commit in the background
    void transactionLost(const EDatabaseError &error);
    bool declaredHere(const QByteArray &cursor) const;
    void forgetDeclared(const QByteArray &cursor);

    PGconn *conn_;
    bool inTransaction_ = false;
    std::vector<QByteArray> declared_; // open cursors of the running transaction
    std::map<QByteArray, EDatabaseError> lost_;
    std::optional<PgSessionState> mirrored_;
    QString role_ = QStringLiteral("none");
    Sent sent_ = Sent::Nothing;
    std::optional<EDatabaseError> sentFailure_;
    QTimer *idleTimer_ = nullptr;
    QSocketNotifier *answers_ = nullptr;
};
