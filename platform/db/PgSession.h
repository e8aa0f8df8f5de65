#pragma once

#include "OracleAdapter.h"
#include "PgDriver.h"
#include "PgReadAhead.h"
#include "PgReadingConnection.h"
#include "PgRows.h"
#include "TextMemo.h"

#include <libpq-fe.h>
#include <functional>
#include <memory>
#include <optional>

// Everything the data layer keeps of one database session: the connection
// (adopted from the host or opened by us) and, where the deployment names
// one, the module's reading connection beside it.
//
// Where a query's rows are read: a query opened while the connection is in a
// transaction (the module's save, or the host's own) runs there and is read
// whole at once, so that it sees that transaction's work and leaves nothing
// behind. Any other query reads its first batch on the connection, in a
// read-only transaction that ends in the same round trip; most queries end
// within it. A list goes on a batch at a time by its keyset (see
// KeysetQuery), each batch a statement of its own short read-only
// transaction: on the reading connection when there is one, taking the
// session's settings with it, otherwise on the connection again. A query
// whose order cannot be followed is read whole at open: slower for long
// lists, but correct. Either way no transaction of ours outlives a batch.
//
// Queries asked to be read ahead (PgReadAhead) ride along at the end of
// whatever round trip goes out next on the connection, read-only: in a
// transaction of their own when the connection is out of one by then,
// otherwise under a savepoint undone right after them, so that a failing one
// leaves the round trip's own statements as they would be alone.
class PgSession {
public:
    // `readingConnInfo`: a libpq connection string for the reading side
    // (empty: the connection serves every batch); `carriedSettings`: the
    // application's own settings that side must read with (see PgSessionState);
    // `roleGate`: the routine a SET ROLE ... IDENTIFIED BY calls (see adapt).
    explicit PgSession(PGconn *conn, const QByteArray &readingConnInfo = {}, const QStringList &carriedSettings = {},
                       QString roleGate = {});

    PGconn *connection() const { return conn_; }

    // The statements for an Oracle text (OracleAdapter::adapt, with the
    // session's role gate) and its parameter names (OracleAdapter::paramNames):
    // each text read once in this session; a text carrying a secret is never kept.
    OracleAdapter::AdaptedSql adapt(const QString &oracleSql);
    QStringList paramNames(const QString &oracleSql);

    std::unique_ptr<PgRows> open(const OracleAdapter::AdaptedSql &sql, const std::vector<PgDriver::BoundValue> &values,
                                 int firstBatch);

    // The reading connection, when the deployment names one.
    PgReadingConnection *readingConnection() const { return reader_.get(); }

    // Small queries that need no answer of each other, read whole in one
    // round trip: in a transaction of their own that ends in it (a sequence's
    // next value among them is fine), or inside the one the connection is in.
    struct Read {
        QByteArray text;
        std::vector<PgDriver::BoundValue> values;
    };
    std::vector<std::unique_ptr<PgRows>> readTogether(const std::vector<Read> &reads);
    // The same, then `command` in the round trip and transaction of the
    // reads: should any of it fail, nothing of it stays. Its result in `done`.
    std::vector<std::unique_ptr<PgRows>> readThenRun(const std::vector<Read> &reads, const Read &command,
                                                     PgDriver::Result &done);

    // A list opened as open() opens it, with small queries read whole in its
    // first batch's round trip (the rows the list is shown with): their rows
    // in `companionRows`, in order. What cannot share that round trip is read
    // apart, in one more.
    std::unique_ptr<PgRows> open(const OracleAdapter::AdaptedSql &sql, const std::vector<PgDriver::BoundValue> &values,
                                 int firstBatch, const std::vector<Read> &companions,
                                 std::vector<std::unique_ptr<PgRows>> &companionRows);

    // Runs an adapted statement text on the connection (PgDriver::execAdapted).
    PgDriver::Result exec(const OracleAdapter::AdaptedSql &sql, const std::vector<PgDriver::BoundValue> &values);

    // A transaction asked for and not begun yet: its `begin` text and the
    // statement `withBegin` (bound to `withBeginValues`) go out with the next
    // statement, in its round trip (a save's first change costs no round trip
    // of its own), or alone before a query, which must read inside it.
    // `begun` gets the result of `withBegin` as soon as it arrives, before
    // the statements after it are read. Should that first statement fail, the
    // transaction is rolled back whole: nothing else was in it yet. A
    // transaction nothing was sent in is dropped at its end: there is nothing
    // to commit or roll back.
    void beginWithNext(QByteArray begin, QByteArray withBegin, std::vector<PgDriver::BoundValue> withBeginValues,
                       std::function<void(const PGresult *)> begun);
    bool beginPending() const { return pending_.has_value(); }
    void dropPendingBegin() { pending_.reset(); }
    // The pending transaction ends with its first statement: BEGIN, `withBegin`,
    // the statement and COMMIT go in one round trip, as one unit the server
    // answers only once it has run the COMMIT. A failing statement makes the
    // server skip the COMMIT, and the transaction is rolled back. `lost` is
    // called when the connection is lost in that round trip (the COMMIT may
    // have reached the server), before the failure is raised. Nothing while
    // no BEGIN is pending.
    void commitWithNext(std::function<void()> lost);
    bool commitsWithNext() const { return pending_ && pending_->commitLost; }

    // Commits the transaction the connection is in; the reads asked ahead
    // ride along after the COMMIT, and the answers read in the transaction
    // still stand. Raises the COMMIT's failure.
    void commit();

    PgReadAhead &readAhead() { return readAhead_; }

private:
    // Where the connection is once a run's own statements are done.
    enum class After { Idle, InTransaction };
    // Runs the statements (PgDriver::runGuarded) with the reads asked ahead at
    // their end, and gives back the statements' own results. Whatever else
    // was read ahead no longer stands, unless `keepAnswers`.
    std::vector<PgDriver::Result> run(std::vector<PgDriver::Statement> statements, PgDriver::Guard guard,
                                      const QByteArray &begin, After after, bool keepAnswers = false);
    std::vector<std::unique_ptr<PgRows>> readTogether(const std::vector<Read> &reads, const Read *command,
                                                      PgDriver::Result *done);
    // Puts each read answered ahead into `rows` (as many as `reads`); the
    // places of the reads no answer stands for.
    std::vector<size_t> takeReadAhead(const std::vector<Read> &reads, std::vector<std::unique_ptr<PgRows>> &rows);
    // A read's rows when its strings' typing is not known yet, found out in one
    // round trip; nothing when known (or the read fails): it runs as always.
    std::optional<PgDriver::Result> readTryingTyping(const QByteArray &text,
                                                     const std::vector<PgDriver::BoundValue> &values);
    // A statement run alone, as PgDriver::exec runs it.
    PgDriver::Result runAlone(const QByteArray &text, const std::vector<PgDriver::BoundValue> &values);
    std::unique_ptr<PgRows> openHere(const OracleAdapter::AdaptedSql &sql,
                                     const std::vector<PgDriver::BoundValue> &values, int firstBatch,
                                     const std::vector<Read> &companions,
                                     std::vector<std::unique_ptr<PgRows>> &companionRows);
    // The text's keyset, as KeysetQuery::parse reads it (remembered).
    std::optional<KeysetQuery> keysetOf(const QString &text);
    // A list's rows from its first batch (and the reading side's state read with it).
    std::unique_ptr<PgRows> listFrom(KeysetQuery keyset, const OracleAdapter::AdaptedSql &sql,
                                     const std::vector<PgDriver::BoundValue> &values, int firstBatch,
                                     PgDriver::Result rows, const PGresult *state);

    struct PendingBegin {
        QByteArray begin, withBegin;
        std::vector<PgDriver::BoundValue> values;
        std::function<void(const PGresult *)> begun;
        std::function<void()> commitLost; // set: the COMMIT goes with the first statement
    };
    void beginNow(); // sends a pending BEGIN by itself
    std::unique_ptr<PgRows> readWhole(const OracleAdapter::AdaptedSql &sql,
                                      const std::vector<PgDriver::BoundValue> &values);
    PgRows::BatchReader batchReader(std::optional<PgSessionState> state);
    PgDriver::Result readHere(const QByteArray &text, const std::vector<PgDriver::BoundValue> &values);

    PGconn *conn_;
    std::unique_ptr<PgReadingConnection> reader_;
    PgSessionState::Settings carried_;
    std::optional<PendingBegin> pending_;
    QString roleGate_;
    PgReadAhead readAhead_;

    // What this session learned of its texts (see TextMemo).
    TextMemo<QString, OracleAdapter::AdaptedSql> adapted_;
    TextMemo<QString, QStringList> paramNames_;
    TextMemo<QString, std::optional<KeysetQuery>> keysets_; // unbound: each list binds its own copy
    PgDriver::UntypedTexts untyped_;
    TextMemo<QByteArray> writingQueries_; // read whole at once, without the read-only try that fails
    TextMemo<QByteArray> typingTried_;    // read whole typed and untyped at once, the first time (readTryingTyping)
};
