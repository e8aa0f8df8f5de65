#include "TDatabase.h"

#include "EDatabaseError.h"
#include "PgDriver.h"
#include "PgSession.h"
#include "TDataSet.h"

#include <QRandomGenerator>
#include <algorithm>

namespace {
std::vector<TDatabase *> &registry()
{
    static std::vector<TDatabase *> all;
    return all;
}
} // namespace

TDatabase::TDatabase(QObject *owner) : QObject(owner) { registry().push_back(this); }

TDatabase::~TDatabase()
{
    Close();
    for (TDataSet *ds : std::vector<TDataSet *>(dataSets_))
        ds->DatabaseDestroyed(this);
    auto &all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

TDatabase *TDatabase::FindDatabase(const QString &databaseName)
{
    for (TDatabase *db : registry())
        if (db->DatabaseName.compare(databaseName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

void TDatabase::Open()
{
    if (conn_)
        return;
    // The connection settings of a self-made connection: "SERVER NAME" may be a
    // database name or a full connection string; empty values fall back to the
    // libpq environment (PGHOST, PGDATABASE, ...).
    const QByteArray server = Params.Value(QStringLiteral("SERVER NAME")).toUtf8();
    const QByteArray user = Params.Value(QStringLiteral("USER NAME")).toUtf8();
    const QByteArray password = Params.Value(QStringLiteral("PASSWORD")).toUtf8();
    std::vector<const char *> keys, values;
    auto add = [&](const char *k, const QByteArray &v) {
        if (!v.isEmpty()) {
            keys.push_back(k);
            values.push_back(v.constData());
        }
    };
    add("dbname", server);
    add("user", user);
    add("password", password);
    const QByteArray applicationName = ApplicationName.toUtf8();
    add("application_name", applicationName);
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn *c = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(c) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw EDatabaseError(message.isEmpty() ? QStringLiteral("Falha ao conectar ao banco de dados") : message);
    }
    conn_ = c;
    owned_ = true;
    session_ = std::make_unique<PgSession>(conn_, ReadingConnInfo.toUtf8(), CarriedSettings, RoleGate);
    // Failures here propagate to whoever opened the connection; it stays open.
    if (AfterConnect)
        AfterConnect(this);
}

void TDatabase::Close()
{
    CloseDataSets();
    letGo();
}

void TDatabase::SetHandle(PGconn *foreign)
{
    if (foreign == conn_)
        return;
    Close();
    conn_ = foreign;
    owned_ = false;
    if (conn_)
        session_ = std::make_unique<PgSession>(conn_, ReadingConnInfo.toUtf8(), CarriedSettings, RoleGate);
}

void TDatabase::letGo()
{
    sessionRole_.clear();
    session_.reset(); // with the reading connection
    if (conn_ && owned_)
        PQfinish(conn_);
    conn_ = nullptr;
    owned_ = false;
}

void TDatabase::Revive()
{
    if (!conn_ || !owned_ || PQstatus(conn_) != CONNECTION_BAD)
        return;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        return;
    if (AfterConnect)
        AfterConnect(this);
}

void TDatabase::StartTransaction()
{
    if (!conn_)
        Open();
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("Já existe uma transação ativa"));
    // The BEGIN goes out with the transaction's first statement, and its id,
    // role and the server's start come back with it, in the same round trip:
    // an id is only known within one run of the server. The lock on a key
    // of its own tells, should the id's answer be lost, whether the
    // transaction still runs (see CommitInDoubt).
    transactionId_.clear();
    transactionRole_.clear();
    serverStart_.clear();
    written_.clear();
    commitWithChange_ = false;
    lockKey_ = QByteArray::number(qint64(QRandomGenerator::system()->generate64()));
    session_->beginWithNext("BEGIN",
                            "SELECT pg_current_xact_id()::text, current_setting('role'), "
                            "extract(epoch from pg_postmaster_start_time())::text, pg_advisory_xact_lock($1::bigint)",
                            {{TFieldType::ftString, QString::fromLatin1(lockKey_)}}, [this](const PGresult *r) {
                                transactionId_ = PQgetvalue(r, 0, 0);
                                transactionRole_ = sessionRole_ = QString::fromUtf8(PQgetvalue(r, 0, 1));
                                serverStart_ = PQgetvalue(r, 0, 2);
                            });
}

void TDatabase::AllowCommitWithChange() { commitWithChange_ = session_ && session_->beginPending(); }

// The session's role must be known before: should the begin's answer be
// lost, the rows are asked in that role.
bool TDatabase::CommitWithChangeAllowed() const
{
    return commitWithChange_ && !sessionRole_.isEmpty() && session_ && session_->beginPending();
}

bool TDatabase::CommitWithChange()
{
    if (!CommitWithChangeAllowed())
        return false;
    commitWithChange_ = false;
    session_->commitWithNext([this] {
        doubt_ = std::make_unique<CommitInDoubt>(transactionId_, serverStart_, lockKey_,
                                                 transactionRole_.isEmpty() ? sessionRole_ : transactionRole_, conn_,
                                                 std::move(written_));
        written_.clear();
        throw ECommitInDoubt();
    });
    return true;
}

void TDatabase::Commit()
{
    commitWithChange_ = false;
    if (session_ && session_->beginPending()) {
        session_->dropPendingBegin(); // nothing was sent in it
        written_.clear();
        return;
    }
    // Lost before the COMMIT went out: the server ends the transaction, nothing is saved.
    PgDriver::requireConnection(conn_);
    try {
        session_->commit();
    } catch (const EDatabaseError &) {
        if (PQstatus(conn_) != CONNECTION_BAD)
            throw; // the server refused it: rolled back
        doubt_ = std::make_unique<CommitInDoubt>(transactionId_, serverStart_, lockKey_, transactionRole_, conn_,
                                                 std::move(written_));
        written_.clear();
        throw ECommitInDoubt();
    }
    written_.clear();
}

void TDatabase::Rollback()
{
    written_.clear();
    commitWithChange_ = false;
    DropReadAhead(); // what was read in it is undone
    if (session_ && session_->beginPending()) {
        session_->dropPendingBegin();
        return;
    }
    // Lost, before or while rolling back: the server ends the transaction with
    // the session, and the failure that led here stands.
    if (ConnectionLost())
        return;
    try {
        PgDriver::command(conn_, "ROLLBACK");
    } catch (const EDatabaseError &) {
        if (!ConnectionLost())
            throw;
    }
}

void TDatabase::NoteWritten(CommitInDoubt::Row row)
{
    if (InTransaction())
        written_.push_back(std::move(row));
}

TCommitOutcome TDatabase::SettleSave()
{
    if (!doubt_)
        return TCommitOutcome::Saved;
    DropReadAhead();
    try {
        Revive();
    } catch (const std::exception &) {
        // reopened without its session's settings: the transaction's status still answers
    }
    const bool usable = conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE;
    const TCommitOutcome outcome = doubt_->Settle(usable ? conn_ : nullptr, RoleGate, RolePassword);
    if (outcome != TCommitOutcome::Unknown)
        doubt_.reset();
    return outcome;
}

void TDatabase::DropReadAhead()
{
    if (session_)
        session_->readAhead().clear();
}

bool TDatabase::ConnectionLost() const { return conn_ && PQstatus(conn_) == CONNECTION_BAD; }

bool TDatabase::InTransaction() const
{
    if (!conn_)
        return false;
    if (session_ && session_->beginPending())
        return true;
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

void TDatabase::CloseDataSets()
{
    for (TDataSet *ds : std::vector<TDataSet *>(dataSets_))
        ds->Close();
}

void TDatabase::RegisterDataSet(TDataSet *ds)
{
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end())
        dataSets_.push_back(ds);
}

void TDatabase::UnregisterDataSet(TDataSet *ds)
{
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}
