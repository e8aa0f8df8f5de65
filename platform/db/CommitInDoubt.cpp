/*
 * Settles a COMMIT whose answer was lost. The constructor copies the lost connection's settings.
 * Settle uses the live connection or opens one with those settings, asks the transaction's status
 * by its id (or, without the id, whether its advisory lock is free), and then checks the saved
 * rows, combining both answers into Saved, NotSaved or Unknown. A connection it opened itself is
 * closed before it returns, and an error while asking only leaves that answer unknown.
 */
#include "CommitInDoubt.h"

#include "SetRole.h"

#include <QThread>
#include <optional>

using PgDriver::Guard;
using PgDriver::Result;

namespace {

// How long a transaction that took its COMMIT may take to end before the
// outcome is left unknown, and how often it is asked meanwhile.
constexpr int kWaitMilliseconds = 3000;
constexpr int kAskEveryMilliseconds = 50;

} // namespace

CommitInDoubt::CommitInDoubt(QByteArray xid, QByteArray serverStart, QByteArray lockKey, QString role, PGconn *lost,
                             std::vector<Row> rows)
    : xid_(std::move(xid)), serverStart_(std::move(serverStart)), lockKey_(std::move(lockKey)), role_(std::move(role)),
      rows_(std::move(rows))
{
    PQconninfoOption *options = PQconninfo(lost);
    // Empty settings are skipped, and the timeout and encoding are replaced below, so a reconnect
    // gives up after 2 seconds and uses UTF8 whatever the lost connection used.
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        if (!o->val || !*o->val || qstrcmp(o->keyword, "connect_timeout") == 0
            || qstrcmp(o->keyword, "client_encoding") == 0)
            continue;
        keys_.emplace_back(o->keyword);
        values_.emplace_back(o->val);
    }
    PQconninfoFree(options);
    for (const auto &[key, value] : {std::pair{"connect_timeout", "2"}, std::pair{"client_encoding", "UTF8"}}) {
        keys_.emplace_back(key);
        values_.emplace_back(value);
    }
}

PGconn *CommitInDoubt::connectLikeLost() const
{
    std::vector<const char *> k, v;
    for (size_t i = 0; i < keys_.size(); ++i) {
        k.push_back(keys_[i].constData());
        v.push_back(values_[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    // A failed attempt still returns a PGconn that must be finished; the null returned instead
    // tells Settle the server is out of reach.
    PGconn *conn = PQconnectdbParams(k.data(), v.data(), 0);
    if (PQstatus(conn) == CONNECTION_OK)
        return conn;
    PQfinish(conn);
    return nullptr;
}

CommitInDoubt::Status CommitInDoubt::transactionStatus(PGconn *conn) const
{
    if (xid_.isEmpty())
        return {};
    const std::vector<PgDriver::BoundValue> xid{{TFieldType::ftString, QString::fromLatin1(xid_)},
                                                {TFieldType::ftString, QString::fromLatin1(serverStart_)}};
    // Polls every 50 ms while the answer is "in progress"; once 3000 ms have been waited, the last
    // answer is returned even if it is still in progress, after at most 61 queries.
    for (int waited = 0;; waited += kAskEveryMilliseconds) {
        // After a restart an id the server never logged is "in the future"
        // (never committed), or may be another's already.
        const Result r = std::move(
            PgDriver::runGuarded(conn,
                                 {{"SELECT CASE WHEN extract(epoch from pg_postmaster_start_time())::text <> $2 "
                                   "AND $1::xid8 >= pg_snapshot_xmax(pg_current_snapshot()) THEN 'aborted' "
                                   "ELSE pg_xact_status($1::xid8) END, "
                                   "extract(epoch from pg_postmaster_start_time())::text <> $2",
                                   &xid}},
                                 Guard::None)
                .front());
        // A NULL status becomes empty text, which Settle treats as not known; the second column is
        // the server's "t"/"f" for a restart since the BEGIN.
        Status status{PQgetisnull(r.get(), 0, 0) ? QString() : QString::fromLatin1(PQgetvalue(r.get(), 0, 0)),
                      PQgetvalue(r.get(), 0, 1)[0] == 't'};
        if (status.text != QLatin1String("in progress") || waited >= kWaitMilliseconds)
            return status;
        QThread::msleep(kAskEveryMilliseconds);
    }
}

bool CommitInDoubt::transactionEnded(PGconn *conn) const
{
    if (lockKey_.isEmpty())
        return false;
    const std::vector<PgDriver::BoundValue> key{{TFieldType::ftString, QString::fromLatin1(lockKey_)}};
    for (int waited = 0;; waited += kAskEveryMilliseconds) {
        // Taken, the lock goes again with the statement's own transaction.
        const Result r = std::move(
            PgDriver::runGuarded(conn, {{"SELECT pg_try_advisory_xact_lock($1::bigint)", &key}}, Guard::None).front());
        if (PQgetvalue(r.get(), 0, 0)[0] == 't')
            return true;
        if (waited >= kWaitMilliseconds)
            return false;
        QThread::msleep(kAskEveryMilliseconds);
    }
}

std::optional<bool> CommitInDoubt::rowsAsWritten(PGconn *conn, bool takeRole, const QString &roleGate,
                                                 const std::function<QString()> &rolePassword) const
{
    if (rows_.empty())
        return std::nullopt;
    std::vector<PgDriver::Statement> statements;
    std::vector<PgDriver::BoundValue> role;
    // Only a connection opened here needs the role; the gate call and set_config(..., true) run
    // inside a BEGIN and are undone by the ROLLBACK after the check.
    if (takeRole) {
        // The role the save had, opened by its password for this transaction only.
        role = {{TFieldType::ftString, role_}, {TFieldType::ftString, rolePassword ? rolePassword() : QString()}};
        statements.push_back(
            {OracleAdapter::roleGateCall(roleGate, QStringLiteral("$1"), QStringLiteral("$2")).toUtf8(), &role});
        statements.push_back({"SELECT set_config('role', $1, true)", &role});
    }
    // first marks where the row checks start in the results, after the two role statements when
    // they are present.
    const size_t first = statements.size();
    for (const Row &row : rows_)
        statements.push_back({row.sql, &row.values});
    std::vector<Result> results;
    if (takeRole) {
        results = PgDriver::runGuarded(conn, statements, Guard::Begin, "BEGIN");
        PgDriver::command(conn, "ROLLBACK"); // it only read
    } else {
        results = PgDriver::runGuarded(conn, statements, Guard::None);
    }
    // One row whose presence differs from its savedWhenFound makes the answer false; two rows both
    // found, both flagged true, give true.
    for (size_t i = 0; i < rows_.size(); ++i)
        if ((PQntuples(results[first + i].get()) > 0) != rows_[i].savedWhenFound)
            return false;
    return true;
}

TCommitOutcome CommitInDoubt::Settle(PGconn *own, const QString &roleGate,
                                     const std::function<QString()> &rolePassword) const
{
    PGconn *conn = own;
    PGconn *made = nullptr;
    if (!conn)
        conn = made = connectLikeLost();
    if (!conn)
        return TCommitOutcome::Unknown; // the server is out of reach
    // Only a connection made here lacks the session's role, and a stored role of "none" means
    // there is none to take.
    const bool takeRole = made && role_ != QLatin1String("none");
    if (xid_.isEmpty()) { // the id's answer was lost: the rows decide once the transaction ended
        std::optional<bool> rows;
        try {
            // The rows are checked only once the lock shows the transaction ended; while the lock
            // is held, or on any error, rows stays empty and the outcome is Unknown.
            if (transactionEnded(conn))
                rows = rowsAsWritten(conn, takeRole, roleGate, rolePassword);
        } catch (const std::exception &) {
            // not asked: not known
        }
        if (made)
            PQfinish(made);
        if (!rows)
            return TCommitOutcome::Unknown;
        return *rows ? TCommitOutcome::Saved : TCommitOutcome::NotSaved;
    }
    std::optional<Status> status;
    std::optional<bool> rows;
    try {
        status = transactionStatus(conn);
        // While the status is still "in progress" the rows are not read, and the outcome below is
        // Unknown.
        if (status->text != QLatin1String("in progress"))
            rows = rowsAsWritten(conn, takeRole, roleGate, rolePassword);
    } catch (const std::exception &) {
        // What could not be asked is not known: the transaction's status decides alone.
    }
    if (made)
        PQfinish(made);
    if (!status || status->text == QLatin1String("in progress"))
        return TCommitOutcome::Unknown;
    // The id's status once the server started again may be another's: the rows decide where they can.
    if (status->restarted && rows)
        return *rows ? TCommitOutcome::Saved : TCommitOutcome::NotSaved;
    // Committed outweighs rows that were not found, and rows that were found outweigh an abort:
    // status committed with rows false gives Saved, and so does status aborted with rows true.
    if (status->text == QLatin1String("committed") || rows == true)
        return TCommitOutcome::Saved;
    if (status->text == QLatin1String("aborted") || rows == false)
        return TCommitOutcome::NotSaved;
    // Reached with an empty status and no answer from the rows, for example when there are no rows
    // or when the row check threw.
    return TCommitOutcome::Unknown;
}
