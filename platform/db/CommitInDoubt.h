#pragma once

#include "EDatabaseError.h"
#include "PgDriver.h"
#include "TCommitOutcome.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <libpq-fe.h>
#include <vector>

// A COMMIT that went out while the connection was lost: it may have reached
// the server and committed, or not. What is kept of it is what it takes to
// ask the server later: the transaction's id, the role its session had, the
// settings of the lost connection, and for each row it wrote the query that
// finds the row as written (SavedRowCheck, bound).
//
// Settling asks, on the database's connection when that works again (the
// host reset it or the module reopened its own), or else on a short
// connection made with the lost one's settings: first whether the
// transaction is still running (a server that took the COMMIT but has not
// ended it yet; waited for a few seconds), then whether each row is in the
// database by its key and the values written. The rows decide; a transaction
// the server reports committed counts as saved whatever the rows say since (a
// saved record is never reported lost), one it reports rolled back with rows
// not found as not saved. The server out of reach, the outcome stays unknown.
// A server that started again since the BEGIN may have lost the
// transaction's log and handed its id out again: its status then tells
// nothing where the rows can decide (an id it has not reached again was
// never committed).
//
// A save whose COMMIT went out in the round trip of its BEGIN may have lost
// the id's answer with the connection. Without the id, whether the
// transaction still runs is told by the lock it took on a key of its own at
// its start (held until it ends): while that lock cannot be taken the outcome
// is not known yet; once it can, the rows decide alone, and with no rows to
// ask the outcome stays unknown.
class CommitInDoubt {
public:
    struct Row {
        QByteArray sql; // $n parameters
        std::vector<PgDriver::BoundValue> values;
        bool savedWhenFound = true;
    };

    // `lost`: the connection the COMMIT went out on (its settings are read
    // now); `serverStart`: the server's start at the BEGIN, as epoch seconds
    // in text; `lockKey`: the key the transaction locked (a bigint in text).
    // `xid` and `serverStart` are empty when their answer was lost.
    CommitInDoubt(QByteArray xid, QByteArray serverStart, QByteArray lockKey, QString role, PGconn *lost,
                  std::vector<Row> rows);

    // `own`: the database's connection if it works, else null; `roleGate`
    // (the routine, see TDatabase::RoleGate) and `rolePassword` open the role
    // on a connection of the module's own.
    TCommitOutcome Settle(PGconn *own, const QString &roleGate, const std::function<QString()> &rolePassword) const;

private:
    struct Status {
        QString text;           // "committed", "aborted", "in progress" or "" (not known)
        bool restarted = false; // the server started again since the BEGIN
    };
    Status transactionStatus(PGconn *conn) const;
    bool transactionEnded(PGconn *conn) const; // by its lock, waited for a while
    std::optional<bool> rowsAsWritten(PGconn *conn, bool takeRole, const QString &roleGate,
                                      const std::function<QString()> &rolePassword) const;
    PGconn *connectLikeLost() const;

    QByteArray xid_, serverStart_, lockKey_;
    QString role_;
    std::vector<QByteArray> keys_, values_; // the lost connection's settings
    std::vector<Row> rows_;
};

// The COMMIT of a save went out and no answer came: see CommitInDoubt.
class ECommitInDoubt : public EDatabaseError {
public:
    ECommitInDoubt()
        : EDatabaseError(
            QStringLiteral("A conexão com o banco de dados foi perdida enquanto a gravação era confirmada."))
    {
    }
};
