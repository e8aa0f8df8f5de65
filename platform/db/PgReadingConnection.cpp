#include "PgReadingConnection.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

using PgDriver::Result;

namespace {

const QByteArray kBeginReading = "BEGIN ISOLATION LEVEL READ COMMITTED, READ ONLY";

// Lists read a few rows of large results in key order: plan for the first
// rows on storage where random reads cost little more than sequential ones,
// and never compile a list's expressions (a batch of a few million rows' list
// is planned as costly enough to set off a compilation that takes longer than
// reading it).
const PgDriver::Statement kPlannerSettings[] = {{"SET LOCAL random_page_cost = 1.1"}, {"SET LOCAL jit = off"}};

constexpr int kIdleMilliseconds = 60 * 1000;


// How long a standby may take to replay what the list must show before the
// primary serves the batch: replay lags by a few milliseconds at most when
// the standby is healthy.
constexpr int kCatchUpMilliseconds = 200;

} // namespace

PgReadingConnection::PgReadingConnection(QByteArray conninfo) : conninfo_(std::move(conninfo))
{
    // Without an event loop there is no idle time to measure.
    if (!QCoreApplication::instance())
        return;
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setInterval(kIdleMilliseconds);
    QObject::connect(idle_, &QTimer::timeout, this, &PgReadingConnection::disconnect);
}

PgReadingConnection::~PgReadingConnection() { disconnect(); }

bool PgReadingConnection::connect()
{
    if (connected())
        return true;
    disconnect();
    // The encoding goes with the connection's start-up, not as a round trip of its own.
    const char *keys[] = {"dbname", "client_encoding", nullptr};
    const char *values[] = {conninfo_.constData(), "UTF8", nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        disconnect();
        return false;
    }
    named_.forget();
    lostSinceConnected_ = 0;
    return true;
}

void PgReadingConnection::disconnect()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

bool PgReadingConnection::waitUntilCaughtUp(const PgSessionState &state)
{
    for (int waited = 0, pause = 1; waited < kCatchUpMilliseconds; waited += pause, pause *= 2) {
        QThread::msleep(pause);
        const Result r = std::move(
            PgDriver::runGuarded(conn_, {state.caughtUpStatement()}, PgDriver::Guard::None, {}, &untyped_).front());
        if (qstrcmp(PQgetvalue(r.get(), 0, 1), "t") == 0)
            return true;
    }
    return false;
}

void PgReadingConnection::statementLost()
{
    named_.lost();
    // One loss may be anything that reset the session; a second on the same
    // connection is its transactions not keeping them.
    if (++lostSinceConnected_ >= 2 && keepsStatements_) {
        keepsStatements_ = false;
        qInfo("the reading side does not keep prepared statements between transactions (a transaction pool): "
              "its batches are sent unnamed");
    }
}

std::optional<Result> PgReadingConnection::read(const QByteArray &query,
                                                const std::vector<PgDriver::BoundValue> &values,
                                                const PgSessionState &state)
{
    if (otherDatabase_)
        return std::nullopt;
    if (idle_)
        idle_->start();
    std::vector<PgDriver::Statement> statements(std::begin(kPlannerSettings), std::end(kPlannerSettings));
    statements.push_back(state.applyStatement());
    const size_t caughtUpAt = statements.size();
    statements.push_back(state.caughtUpStatement());
    const size_t rowsAt = statements.size();
    statements.push_back({query, &values});
    statements.push_back({"COMMIT"});
    // A statement lost again after its retry (the standby was behind, and the
    // transaction pool lost it once more) is parsed again as well; from the
    // second loss the connection sends unnamed, so this ends.
    int parsedAgain = 0;
    for (int attempt = 0; attempt < 2;) {
        if (!connect())
            return std::nullopt;
        statements[rowsAt].named = keepsStatements_ ? &named_ : nullptr;
        try {
            std::vector<Result> results = PgDriver::runGuarded(conn_, statements, PgDriver::Guard::Begin, kBeginReading,
                                                               &untyped_);
            const PGresult *check = results[caughtUpAt].get();
            if (qstrcmp(PQgetvalue(check, 0, 0), "t") != 0) {
                // A setting that names another database than the host's: never read there.
                otherDatabase_ = true;
                qWarning("the reading side names another database than the session's: "
                         "the lists are read on the session's connection");
                return std::nullopt;
            }
            if (qstrcmp(PQgetvalue(check, 0, 1), "t") == 0)
                return std::move(results[rowsAt]);
            if (attempt > 0 || !waitUntilCaughtUp(state))
                return std::nullopt;
            ++attempt;
        } catch (const EDatabaseError &error) {
            // A standby cancels a reading that conflicts with what it replays:
            // the primary reads that batch.
            if (error.Kind() == DbErrorKind::ConflictWithRecovery)
                return std::nullopt;
            const bool statementGone = error.Kind() == DbErrorKind::StatementLost
                                       || error.Kind() == DbErrorKind::StatementTaken;
            if (statementGone && connected() && parsedAgain++ < 2) {
                statementLost(); // once more, parsing the text in the same round trip
                continue;
            }
            if (connected())
                throw; // the query's own failure
            // The server ended the connection (a restart, a failover): once more on a new one.
            ++attempt;
        }
    }
    return std::nullopt;
}
