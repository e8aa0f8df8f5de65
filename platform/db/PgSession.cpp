#include "PgSession.h"

#include <memory>

namespace {

const QByteArray kBeginHere = "BEGIN TRANSACTION READ ONLY";

// What the reading side may not read (the host session's temporary tables,
// what its login has no right to): the host's connection serves.
bool onlyTheHostCanRead(const EDatabaseError &error)
{
    return error.Kind() == DbErrorKind::UndefinedTable || error.Kind() == DbErrorKind::InsufficientPrivilege;
}

// The rows of a statement read whole; one that returns none is refused.
std::unique_ptr<PgRows> rowsOf(PgDriver::Result res)
{
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        throw EDatabaseError(QStringLiteral("O comando não retorna registros"));
    return std::make_unique<PgRows>(std::move(res));
}

} // namespace

PgSession::PgSession(PGconn *conn, const QByteArray &readingConnInfo, const QStringList &carriedSettings,
                     QString roleGate)
    : conn_(conn), carried_(carriedSettings), roleGate_(std::move(roleGate))
{
    if (!readingConnInfo.isEmpty())
        reader_ = std::make_unique<PgReadingConnection>(readingConnInfo);
}

OracleAdapter::AdaptedSql PgSession::adapt(const QString &oracleSql)
{
    // The screens send the same long texts again and again (a list opened at
    // every search, the narrowed list at every save): each is rewritten once.
    if (std::optional<OracleAdapter::AdaptedSql> known = adapted_.find(oracleSql))
        return std::move(*known);
    OracleAdapter::AdaptedSql result = OracleAdapter::adapt(oracleSql, roleGate_);
    if (result.secrets.isEmpty())
        adapted_.add(oracleSql, result);
    return result;
}

QStringList PgSession::paramNames(const QString &oracleSql)
{
    // Asked at every change of a query's text (a segment switched on or off).
    if (std::optional<QStringList> names = paramNames_.find(oracleSql))
        return *names;
    bool carriesSecret = false;
    const QStringList names = OracleAdapter::paramNames(oracleSql, &carriesSecret);
    if (!carriesSecret)
        paramNames_.add(oracleSql, names);
    return names;
}

std::vector<PgDriver::Result> PgSession::run(const std::vector<PgDriver::Statement> &statements, PgDriver::Guard guard,
                                             const QByteArray &begin)
{
    return PgDriver::runGuarded(conn_, statements, guard, begin, &untyped_);
}

std::unique_ptr<PgRows> PgSession::readWhole(const OracleAdapter::AdaptedSql &sql,
                                             const std::vector<PgDriver::BoundValue> &values)
{
    return rowsOf(PgDriver::execAdapted(conn_, sql, values, &untyped_));
}

PgDriver::Result PgSession::readHere(const QByteArray &text, const std::vector<PgDriver::BoundValue> &values)
{
    PgDriver::requireConnection(conn_);
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) // the host's own transaction: within it, as it is
        return std::move(run({{text, &values}}, PgDriver::Guard::Savepoint).front());
    return std::move(run({{text, &values}, {"COMMIT"}}, PgDriver::Guard::Begin, kBeginHere).front());
}

PgRows::BatchReader PgSession::batchReader(std::optional<PgSessionState> state)
{
    if (!reader_ || !state)
        return [this](const QByteArray &text, const std::vector<PgDriver::BoundValue> &values) {
            return readHere(text, values);
        };
    // Once the reading side could not read the list, the connection reads the rest.
    auto carried = std::make_shared<PgSessionState>(std::move(*state));
    auto hereOnly = std::make_shared<bool>(false);
    return [this, carried, hereOnly](const QByteArray &text, const std::vector<PgDriver::BoundValue> &values) {
        if (!*hereOnly) {
            try {
                if (std::optional<PgDriver::Result> rows = reader_->read(text, values, *carried))
                    return std::move(*rows);
            } catch (const EDatabaseError &error) {
                if (!onlyTheHostCanRead(error))
                    throw;
                *hereOnly = true;
            }
        }
        return readHere(text, values);
    };
}

void PgSession::beginWithNext(QByteArray begin, QByteArray withBegin, std::function<void(const PGresult *)> begun)
{
    pending_ = PendingBegin{std::move(begin), std::move(withBegin), std::move(begun)};
}

void PgSession::beginNow()
{
    if (!pending_)
        return;
    const PendingBegin pending = std::move(*pending_);
    pending_.reset();
    const std::vector<PgDriver::Result> r = run({{pending.withBegin}}, PgDriver::Guard::Begin, pending.begin);
    pending.begun(r.front().get());
}

std::vector<std::unique_ptr<PgRows>> PgSession::readTogether(const std::vector<Read> &reads)
{
    PgDriver::requireConnection(conn_);
    beginNow();
    std::vector<PgDriver::Statement> statements;
    for (const Read &r : reads)
        statements.push_back({r.text, &r.values});
    std::vector<PgDriver::Result> results;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        statements.push_back({"COMMIT"});
        results = run(statements, PgDriver::Guard::Begin, "BEGIN");
        results.pop_back();
    } else {
        results = run(statements, PgDriver::Guard::Savepoint);
    }
    std::vector<std::unique_ptr<PgRows>> rows;
    for (PgDriver::Result &r : results)
        rows.push_back(rowsOf(std::move(r)));
    return rows;
}

PgDriver::Result PgSession::exec(const OracleAdapter::AdaptedSql &sql, const std::vector<PgDriver::BoundValue> &values)
{
    if (!pending_ || sql.statements.size() != 1) {
        beginNow();
        return PgDriver::execAdapted(conn_, sql, values, &untyped_);
    }
    PgDriver::requireConnection(conn_);
    const PendingBegin pending = std::move(*pending_);
    pending_.reset();
    const QByteArray text = sql.statements.first().text.toUtf8();
    std::vector<PgDriver::Result> r = run({{pending.withBegin}, {text, &values}}, PgDriver::Guard::Begin,
                                          pending.begin);
    pending.begun(r.front().get());
    return std::move(r.back());
}

std::unique_ptr<PgRows> PgSession::open(const OracleAdapter::AdaptedSql &sql,
                                        const std::vector<PgDriver::BoundValue> &values, int firstBatch)
{
    std::vector<std::unique_ptr<PgRows>> none;
    return open(sql, values, firstBatch, {}, none);
}

std::unique_ptr<PgRows> PgSession::open(const OracleAdapter::AdaptedSql &sql,
                                        const std::vector<PgDriver::BoundValue> &values, int firstBatch,
                                        const std::vector<Read> &companions,
                                        std::vector<std::unique_ptr<PgRows>> &companionRows)
{
    PgDriver::requireConnection(conn_);
    beginNow();        // a query inside the transaction reads what it wrote
    auto apart = [&] { // the companions in a round trip of their own
        if (!companions.empty())
            companionRows = readTogether(companions);
    };
    const bool single = sql.statements.size() == 1 && sql.statements.first().returnsRows;
    const QString &text = sql.statements.first().text;
    std::optional<KeysetQuery> keyset = single && PQtransactionStatus(conn_) == PQTRANS_IDLE ? KeysetQuery::parse(text)
                                                                                             : std::nullopt;
    if (!keyset || writingQueries_.contains(text.toUtf8())) {
        apart();
        return readWhole(sql, values);
    }

    // The first batch in the host's session, in a read-only transaction that
    // ends in the same round trip, with what a reading side needs to carry on.
    std::vector<PgDriver::Statement> statements;
    for (const Read &r : companions)
        statements.push_back({r.text, &r.values});
    const size_t rowsAt = statements.size();
    statements.push_back({keyset->firstBatch(firstBatch), &values});
    if (reader_)
        statements.push_back(carried_.readStatement());
    statements.push_back({"COMMIT"});
    std::vector<PgDriver::Result> first;
    try {
        first = run(statements, PgDriver::Guard::Begin, kBeginHere);
    } catch (const EDatabaseError &error) {
        if (error.Kind() != DbErrorKind::WritesInReadOnly)
            throw;
        if (!companions.empty()) { // which one writes is told apart alone
            apart();
            return open(sql, values, firstBatch);
        }
        writingQueries_.add(text.toUtf8());
        return readWhole(sql, values); // a query that writes (a sequence's next value)
    }
    for (size_t i = 0; i < rowsAt; ++i)
        companionRows.push_back(rowsOf(std::move(first[i])));
    PgDriver::Result rows = std::move(first[rowsAt]);
    if (PQntuples(rows.get()) < firstBatch)
        return std::make_unique<PgRows>(std::move(rows));
    if (!keyset->bindColumns(rows.get()))
        return readWhole(sql, values); // its order names no column the list can start from
    std::optional<PgSessionState> state;
    if (reader_)
        state = PgSessionState::fromResult(carried_, first[rowsAt + 1].get());
    return std::make_unique<PgRows>(std::move(*keyset), values, std::move(rows), firstBatch,
                                    batchReader(std::move(state)));
}
