#pragma once

#include "CommitInDoubt.h"
#include "TStrings.h"

#include <QStringList>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class PgSession;
class TDataSet;
typedef struct pg_conn PGconn; // libpq's connection, as libpq-fe.h declares it

// A named connection to the database. It either adopts a connection opened by
// someone else (never finishing it) or opens its own from its parameter list,
// in which case its after-connect handler runs. Queries find it by name,
// compared without regard to case.
class TDatabase : public QObject {
    Q_OBJECT
public:
    explicit TDatabase(QObject *owner = nullptr);
    ~TDatabase() override;

    QString DatabaseName;
    QString DriverName;
    QString SessionName = QStringLiteral("Default");
    bool LoginPrompt = false;
    TStrings Params;
    std::function<void(TDatabase *sender)> AfterConnect;
    // Where lists read their later batches (see PgSession): a libpq
    // connection string of the deployment's; empty, the connection serves.
    // Taken when the connection is opened or adopted.
    QString ReadingConnInfo;
    // The application's own session settings (custom settings such as the
    // current company) that the reading side must read with.
    QStringList CarriedSettings;
    // The name a connection of its own shows the server (application_name).
    QString ApplicationName;
    // The server routine that opens a role to the login by its password,
    // `routine(role, password)`, for SET ROLE ... IDENTIFIED BY; while none is
    // named, such a SET ROLE is refused. Taken when the connection is opened or adopted.
    QString RoleGate;
    // The password of the role the session sets (the deployment's setting),
    // asked only when a short connection of the module's must take that role:
    // to find out whether a save whose answer was lost is in the database.
    std::function<QString()> RolePassword;

    static TDatabase *FindDatabase(const QString &databaseName);

    bool Connected() const { return conn_ != nullptr; }
    bool ConnectionLost() const;
    void Open();  // self-made connection from Params; runs AfterConnect
    void Close(); // closes the datasets first; lets an adopted handle go

    PGconn *Handle() const { return conn_; }
    void SetHandle(PGconn *foreign);                      // adopt; nullptr lets go
    PgSession *Session() const { return session_.get(); } // null while not connected

    // A self-made connection that was lost is opened again (its after-connect
    // handler runs again); an adopted one is the host's to bring back.
    void Revive();

    // The transaction of a save. Its BEGIN goes out with its first statement
    // (PgSession::beginWithNext), its id and role are read with it, and
    // the update objects note what they wrote in it, so that a COMMIT whose
    // answer the lost connection took along raises ECommitInDoubt and leaves
    // the save in doubt until SettleSave finds out (see CommitInDoubt).
    void StartTransaction();
    // The save's transaction may end with its change: the change that asks
    // for it (CommitWithChange) goes out with the BEGIN and the COMMIT in one
    // round trip. Only for a transaction begun by StartTransaction and nothing
    // sent in it yet; it holds until the transaction ends.
    void AllowCommitWithChange();
    // Asked by the change about to run: true when it goes out with the
    // COMMIT. A connection lost in that round trip raises ECommitInDoubt
    // with what was noted as written before it.
    bool CommitWithChange();
    bool CommitWithChangeAllowed() const;
    void Commit();
    void Rollback();
    bool InTransaction() const;
    void NoteWritten(CommitInDoubt::Row row);
    bool SaveInDoubt() const { return doubt_ != nullptr; }
    // Unknown while the server is out of reach; the doubt ends with any other answer.
    TCommitOutcome SettleSave();

    // Queries asked to be read ahead (TQuery::ReadAhead), and the answers not
    // opened yet, go: the caller's event ends.
    void DropReadAhead();

    // Datasets opened on this database, so that closing it closes them.
    void CloseDataSets();
    void RegisterDataSet(TDataSet *ds);
    void UnregisterDataSet(TDataSet *ds);
    int DataSetCount() const { return int(dataSets_.size()); }

private:
    void letGo();

    PGconn *conn_ = nullptr;
    bool owned_ = false;
    std::unique_ptr<PgSession> session_;
    std::vector<TDataSet *> dataSets_;
    QByteArray transactionId_, serverStart_, lockKey_;
    bool commitWithChange_ = false;
    QString transactionRole_;
    QString sessionRole_; // as the last transaction's begin found it; empty: none began yet
    std::vector<CommitInDoubt::Row> written_; // by the running transaction
    std::unique_ptr<CommitInDoubt> doubt_;
};
