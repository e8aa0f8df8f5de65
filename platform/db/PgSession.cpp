#include "PgSession.h"

#include "TextMemo.h"

#include <atomic>

PgReadingConnection *PgSession::reader()
{
    if (reader_ && !reader_->usable())
        reader_.reset(); // the server ended it: one more try
    if (!reader_ && !readerRefused_) {
        reader_ = PgReadingConnection::open(conn_);
        readerRefused_ = !reader_;
    }
    return reader_.get();
}

std::unique_ptr<PgRows> PgSession::readWhole(const OracleAdapter::AdaptedSql &sql,
                                              const std::vector<PgDriver::BoundValue> &values)
{
    PgDriver::Result res = PgDriver::execAdapted(conn_, sql, values);
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        throw EDatabaseError(QStringLiteral("O comando não retorna registros"));
    return std::make_unique<PgRows>(std::move(res));
}

namespace {

const QLatin1String kUndefinedTable("42P01");

// Queries that turned out to write (a sequence's next value): read whole at
// once next time, without the read-only try that fails.
TextMemo &writingQueries()
{
    static TextMemo queries;
    return queries;
}

} // namespace

std::unique_ptr<PgRows> PgSession::open(const OracleAdapter::AdaptedSql &sql,
                                        const std::vector<PgDriver::BoundValue> &values, int firstBatch,
                                        bool wasLong)
{
    PgDriver::requireConnection(conn_);
    const bool cursorable = sql.statements.size() == 1 && sql.statements.first().returnsRows;
    if (!cursorable || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return readWhole(sql, values);
    const QByteArray query = sql.statements.first().text.toUtf8();
    if (writingQueries().Contains(query))
        return readWhole(sql, values);
    if (wasLong) {
        if (PgReadingConnection *reading = reader())
            return readOn(reading, sql, values, firstBatch);
    }

    // The first batch in the host's session, in a read-only transaction that
    // ends in the same round trip: most queries end within it.
    std::vector<PgDriver::Result> first;
    try {
        first = PgDriver::runGuarded(conn_,
                                     {{"DECLARE pgsession_first NO SCROLL CURSOR FOR " + query, &values},
                                      {"FETCH FORWARD " + QByteArray::number(firstBatch) + " FROM pgsession_first"},
                                      {"CLOSE pgsession_first"},
                                      {"COMMIT"}},
                                     PgDriver::Guard::Begin, "BEGIN TRANSACTION READ ONLY");
    } catch (const EDatabaseError &error) {
        if (error.SqlState() != PgDriver::kWritesInReadOnly)
            throw;
        writingQueries().Add(query);
        return readWhole(sql, values); // a query that writes (a sequence's next value)
    }
    if (PQntuples(first[1].get()) < firstBatch)
        return std::make_unique<PgRows>(std::move(first[1]));

    // A long list: its rows are read on the reading connection, all of them
    // from one snapshot, as long as the screen wants.
    PgReadingConnection *reading = reader();
    if (!reading)
        return readWhole(sql, values);
    return readOn(reading, sql, values, firstBatch);
}

std::unique_ptr<PgRows> PgSession::readOn(PgReadingConnection *reading, const OracleAdapter::AdaptedSql &sql,
                                          const std::vector<PgDriver::BoundValue> &values, int firstBatch)
{
    static std::atomic<unsigned> counter{0};
    const QByteArray cursor = "tquery_" + QByteArray::number(++counter);
    const PgSessionState state = PgSessionState::read(conn_);
    try {
        reading->takeRole(state.role(), rolePassword_);
    } catch (...) {
        return readWhole(sql, values); // the role cannot be had here: the session's connection has it
    }
    try {
        PgDriver::Result rows = reading->declare(cursor, sql.statements.first().text.toUtf8(), values, firstBatch,
                                                 state);
        return std::make_unique<PgRows>(reading, cursor, std::move(rows), firstBatch);
    } catch (const EDatabaseError &error) {
        // What only the host's session has (a temporary table), a query that
        // writes, or a reading connection lost under it: the host's connection serves.
        if (error.SqlState() != kUndefinedTable && error.SqlState() != PgDriver::kWritesInReadOnly
            && reading->usable())
            throw;
        return readWhole(sql, values);
    }
}
