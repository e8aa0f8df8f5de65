#include "PgReadingConnection.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

using PgDriver::Guard;
using PgDriver::Result;

namespace {

const QByteArray kBeginReading = "BEGIN ISOLATION LEVEL READ COMMITTED, READ ONLY";

// Lists read a few rows of large results in key order: plan for the first
// rows on storage where random reads cost little more than sequential ones,
// and never compile a list's expressions (a cursor is planned for a share of
// the whole result, which at a few million rows costs enough to set off a
// compilation that takes longer than reading the first rows).
const char *const kPlannerSettings = "SET random_page_cost = 1.1; SET jit = off";

int idleMilliseconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("AFERICAO_LIST_IDLE_SECONDS").toDouble(&ok);
    return ok && seconds >= 0 ? int(seconds * 1000) : 300 * 1000;
}

} // namespace

std::unique_ptr<PgReadingConnection> PgReadingConnection::open(PGconn *like)
{
    if (!like || PQstatus(like) != CONNECTION_OK)
        return nullptr;
    // The same server, database, login and options as the connection it reads beside.
    std::vector<QByteArray> keys, values;
    PQconninfoOption *options = PQconninfo(like);
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        if (!o->val || !*o->val || qstrcmp(o->keyword, "application_name") == 0)
            continue;
        keys.emplace_back(o->keyword);
        values.emplace_back(o->val);
    }
    PQconninfoFree(options);
    keys.emplace_back("application_name");
    values.emplace_back("afericao leitura");

    std::vector<const char *> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(k.data(), v.data(), 0);
    if (PQstatus(conn) != CONNECTION_OK || PQsetClientEncoding(conn, PQparameterStatus(like, "client_encoding")) != 0
        || PgDriver::failed(Result(PQexec(conn, kPlannerSettings)).get())) {
        PQfinish(conn);
        return nullptr;
    }
    return std::unique_ptr<PgReadingConnection>(new PgReadingConnection(conn));
}

PgReadingConnection::PgReadingConnection(PGconn *conn) : conn_(conn)
{
    // Without an event loop there is no idle time to measure nor answer to wait for.
    if (!QCoreApplication::instance())
        return;
    idleTimer_ = new QTimer(this);
    idleTimer_->setSingleShot(true);
    connect(idleTimer_, &QTimer::timeout, this, &PgReadingConnection::keepRemainingRows);
    answers_ = new QSocketNotifier(PQsocket(conn_), QSocketNotifier::Read, this);
    answers_->setEnabled(false);
    connect(answers_, &QSocketNotifier::activated, this, [this] { collect(false); });
}

PgReadingConnection::~PgReadingConnection()
{
    delete answers_; // before its socket closes
    answers_ = nullptr;
    PQfinish(conn_);
}

bool PgReadingConnection::declaredHere(const QByteArray &cursor) const
{
    return std::find(declared_.begin(), declared_.end(), cursor) != declared_.end();
}

void PgReadingConnection::forgetDeclared(const QByteArray &cursor)
{
    declared_.erase(std::remove(declared_.begin(), declared_.end(), cursor), declared_.end());
}

bool PgReadingConnection::loginIsMemberOf(const std::vector<PgDriver::BoundValue> &role)
{
    const Result r = std::move(
        PgDriver::runGuarded(conn_, {{"SELECT pg_has_role(session_user, $1, 'MEMBER')", &role}}, Guard::None).front());
    return qstrcmp(PQgetvalue(r.get(), 0, 0), "t") == 0;
}

void PgReadingConnection::takeRole(const QString &role, const std::function<QString()> &password)
{
    collect(true);
    if (role == role_)
        return;
    PgDriver::requireConnection(conn_);
    if (inTransaction_)
        throw EDatabaseError(QStringLiteral("O papel da sessão mudou durante a leitura de uma lista."));
    const std::vector<PgDriver::BoundValue> name{{TFieldType::ftString, role}};
    const PgDriver::Statement setRole{"SELECT set_config('role', $1, false)", &name};
    const bool member = role == QLatin1String("none") || loginIsMemberOf(name);
    if (member || !password) {
        PgDriver::runGuarded(conn_, {setRole}, Guard::None);
    } else {
        // The password opens the role until this transaction commits. Another
        // session of the login opening it at the same moment makes this one
        // wait, never for long.
        const std::vector<PgDriver::BoundValue> check{{TFieldType::ftString, role},
                                                      {TFieldType::ftString, password()}};
        PgDriver::runGuarded(conn_,
                             {{"SET LOCAL lock_timeout = '2s'"},
                              {"SELECT veran.verifica_senha_papel($1, $2)", &check},
                              setRole,
                              {"COMMIT"}},
                             Guard::Begin, "BEGIN");
    }
    role_ = role;
}

Result PgReadingConnection::declare(const QByteArray &cursor, const QByteArray &query,
                                    const std::vector<PgDriver::BoundValue> &values, int firstBatch,
                                    const PgSessionState &state)
{
    collect(true);
    PgDriver::requireConnection(conn_);
    const QByteArray declareText = "DECLARE " + cursor + " NO SCROLL CURSOR WITH HOLD FOR " + query;
    const QByteArray fetchText = "FETCH FORWARD " + QByteArray::number(firstBatch) + " FROM " + cursor;
    std::vector<PgDriver::Statement> statements;
    const bool mirror = !mirrored_ || *mirrored_ != state;
    if (mirror)
        statements.push_back(state.applyStatement());
    statements.push_back({declareText, &values});
    statements.push_back({fetchText});
    try {
        std::vector<Result> results = PgDriver::runGuarded(
            conn_, statements, inTransaction_ ? Guard::Savepoint : Guard::Begin, kBeginReading);
        inTransaction_ = true;
        mirrored_ = state;
        declared_.push_back(cursor);
        armIdleTimer();
        return std::move(results.back());
    } catch (...) {
        mirrored_.reset(); // undone with the statement, or never made
        if (inTransaction_)
            armIdleTimer();
        throw;
    }
}

Result PgReadingConnection::fetch(const QByteArray &cursor, int count)
{
    collect(true);
    if (const auto it = lost_.find(cursor); it != lost_.end()) {
        const EDatabaseError error = it->second;
        lost_.erase(it);
        throw error;
    }
    PgDriver::requireConnection(conn_);
    const QByteArray text = "FETCH FORWARD " + QByteArray::number(count) + " FROM " + cursor;
    const bool alone = declared_.size() == 1 && declaredHere(cursor);
    try {
        // Other lists share the transaction: a failure here must not end it.
        Result r = std::move(PgDriver::runGuarded(conn_, {{text}},
                                                  inTransaction_ && !alone ? Guard::Savepoint : Guard::None)
                                 .front());
        if (inTransaction_)
            armIdleTimer();
        return r;
    } catch (const EDatabaseError &error) {
        if (alone) {
            transactionLost(error); // read only: nothing else is undone
            lost_.erase(cursor);
        } else if (declaredHere(cursor)) {
            // A cursor whose fetch failed can no longer be used, even after the savepoint.
            forgetDeclared(cursor);
            send("CLOSE " + cursor, Sent::Close);
        }
        if (inTransaction_)
            armIdleTimer();
        throw;
    }
}

void PgReadingConnection::close(const QByteArray &cursor)
{
    collect(true);
    if (lost_.erase(cursor) || !usable())
        return forgetDeclared(cursor); // nothing left on the server to close
    if (!declaredHere(cursor))
        return send("CLOSE " + cursor, Sent::Close); // rows kept by an earlier commit
    forgetDeclared(cursor);
    if (!declared_.empty())
        return send("CLOSE " + cursor, Sent::Close);
    // The last one: closed before the commit, it costs the server nothing more.
    inTransaction_ = false;
    if (idleTimer_)
        idleTimer_->stop();
    send("CLOSE " + cursor + "; COMMIT", Sent::Close);
}

void PgReadingConnection::send(const QByteArray &text, Sent what)
{
    if (!PQsendQuery(conn_, text.constData()))
        return; // the connection is gone: the next command says so
    sent_ = what;
    sentFailure_.reset();
    if (answers_)
        answers_->setEnabled(true);
}

bool PgReadingConnection::collect(bool wait)
{
    while (sent_ != Sent::Nothing) {
        if (!wait) {
            PQconsumeInput(conn_);
            if (PQisBusy(conn_))
                return false;
        }
        PGresult *r = PQgetResult(conn_);
        if (!r) {
            answered();
            break;
        }
        if (PgDriver::failed(r) && !sentFailure_)
            sentFailure_ = PgDriver::errorOf(conn_, r);
        PQclear(r);
    }
    return true;
}

void PgReadingConnection::answered()
{
    const Sent what = sent_;
    sent_ = Sent::Nothing;
    if (answers_)
        answers_->setEnabled(false);
    if (what == Sent::Commit) {
        // The rows not read yet are kept by the server now, unless the commit failed.
        if (sentFailure_)
            transactionLost(*sentFailure_);
        declared_.clear();
        inTransaction_ = false;
    } else if (sentFailure_ && inTransaction_ && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        transactionLost(*sentFailure_);
    }
    sentFailure_.reset();
}

void PgReadingConnection::transactionLost(const EDatabaseError &error)
{
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE)
        Result(PQexec(conn_, "ROLLBACK"));
    for (const QByteArray &cursor : declared_)
        lost_.insert_or_assign(cursor, error);
    declared_.clear();
    inTransaction_ = false;
    mirrored_.reset(); // the settings made in the transaction are undone with it
    if (idleTimer_)
        idleTimer_->stop();
}

void PgReadingConnection::armIdleTimer()
{
    if (idleTimer_)
        idleTimer_->start(idleMilliseconds());
}

void PgReadingConnection::keepRemainingRows()
{
    collect(true);
    if (inTransaction_ && !declared_.empty() && sent_ == Sent::Nothing)
        send("COMMIT", Sent::Commit);
}
