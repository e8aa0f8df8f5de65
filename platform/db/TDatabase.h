#pragma once

#include "TStrings.h"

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

    static TDatabase *FindDatabase(const QString &databaseName);

    bool Connected() const { return conn_ != nullptr; }
    void Open();   // self-made connection from Params; runs AfterConnect
    void Close();  // closes the datasets first; lets an adopted handle go

    PGconn *Handle() const { return conn_; }
    void SetHandle(PGconn *foreign); // adopt; nullptr lets go
    PgSession *Session() const { return session_.get(); } // null while not connected

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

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
};
