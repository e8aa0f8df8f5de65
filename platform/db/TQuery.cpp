/*
 * A query runs its SQL text through the session's adapter, which produces the statements and their
 * bound values. Its rows come from the session and go to the dataset in batches of kFetchBatch.
 * OpenTogether, OpenWith and OpenThenExec read several queries in one round trip. Each places its
 * rows in readAlready_ and then calls Open, whose InternalOpen takes those rows instead of sending
 * the text again. When a query cannot go in such a round trip, or the round trip fails, each query
 * opens on its own.
 */
#include "TQuery.h"

#include "EDatabaseError.h"
#include "OracleAdapter.h"
#include "PgDriver.h"
#include "PgRows.h"
#include "PgSession.h"
#include "TDatabase.h"

#include <optional>

namespace {

void openEach(const std::vector<TQuery *> &queries)
{
    for (TQuery *q : queries)
        q->Open();
}

// The values of an adapted text's $n, then the secrets it carries.
std::vector<PgDriver::BoundValue> boundValues(const TParams &params, const OracleAdapter::AdaptedSql &sql)
{
    std::vector<PgDriver::BoundValue> values;
    values.reserve(size_t(sql.paramNames.size() + sql.secrets.size()));
    for (const QString &name : sql.paramNames) {
        // This raises when the adapted text names a parameter that the query's list lacks.
        const TParam &p = params.ParamByName(name);
        values.push_back({p.DataType(), p.Value()});
    }
    for (const QString &secret : sql.secrets)
        values.push_back({TFieldType::ftString, secret});
    return values;
}

// The queries closed, and their texts and values to read together; nothing
// when one is not a single query that returns rows (each opens alone then).
std::optional<std::vector<PgSession::Read>> readsOf(PgSession &session, const std::vector<TQuery *> &queries)
{
    std::vector<PgSession::Read> reads;
    for (TQuery *q : queries) {
        // Each query is closed before any check, so on the early return below some queries are
        // already closed; openEach reopens them.
        q->Close();
        const OracleAdapter::AdaptedSql sql = session.adapt(q->SQL().Text());
        if (sql.statements.size() != 1 || !sql.statements.first().returnsRows)
            return std::nullopt;
        reads.push_back({sql.statements.first().text.toUtf8(), boundValues(q->Params(), sql)});
    }
    return reads;
}

} // namespace


TQuery::TQuery(QObject *owner) : TDataSet(owner)
{
    // Any edit to the text closes the query and rebuilds its parameter list.
    sql_.OnChange = [this] { sqlChanged(); };
}

TQuery::~TQuery() { Close(); }

void TQuery::sqlChanged()
{
    Close();
    // The session of a connected database remembers the texts' names; without
    // one the text is read afresh (see TextMemo).
    const TDatabase *db = TDatabase::FindDatabase(DatabaseName);
    PgSession *session = db ? db->Session() : nullptr;
    params_.Rebuild(session ? session->paramNames(sql_.Text()) : ParamNamesOf(sql_.Text()));
}

TDatabase *TQuery::Database() const
{
    TDatabase *db = TDatabase::FindDatabase(DatabaseName);
    if (!db)
        throw EDatabaseError(QStringLiteral("Banco de dados '%1' não encontrado").arg(DatabaseName));
    return db;
}

TDatabase *TQuery::connectedDatabase()
{
    TDatabase *db = Database();
    // A connection that is missing gets opened. A connected one is revived in case it was lost.
    if (!db->Connected())
        db->Open();
    else
        db->Revive();
    // Registering makes a later close of the database close this query as well.
    RegisterOn(db);
    return db;
}

QStringList TQuery::ParamNamesOf(const QString &sql) { return OracleAdapter::paramNames(sql); }

QVector<TDataSet::ColumnDef> TQuery::InternalOpen()
{
    TDatabase *db = connectedDatabase();
    if (readAlready_) {
        // Rows read in advance are moved out, so they serve only one Open; the next Open sends the
        // text again.
        rows_ = std::move(readAlready_);
    } else {
        const OracleAdapter::AdaptedSql sql = db->Session()->adapt(sql_.Text());
        rows_ = db->Session()->open(sql, boundValues(params_, sql), kFetchBatch);
    }

    const PGresult *res = rows_->columns();
    QVector<ColumnDef> columns;
    columnTypes_.clear();
    for (int c = 0; c < PQnfields(res); ++c) {
        // The column types are kept so that FetchBatch can convert each cell by its column's type.
        columnTypes_.append(PgDriver::fieldTypeOf(PQftype(res, c)));
        columns.append({PgDriver::columnName(res, c), columnTypes_.last(), PgDriver::textLength(res, c)});
    }
    return columns;
}

void TQuery::OpenTogether(const std::vector<TQuery *> &queries)
{
    if (queries.empty())
        return;
    // The first query's session reads for all of them.
    PgSession &session = *queries.front()->connectedDatabase()->Session();
    const std::optional<std::vector<PgSession::Read>> reads = readsOf(session, queries);
    if (!reads)
        return openEach(queries);
    std::vector<std::unique_ptr<PgRows>> rows;
    try {
        rows = session.readTogether(*reads);
    } catch (const EDatabaseError &) {
        // The shared error is discarded: opening each query on its own raises that query's own
        // error.
        return openEach(queries);
    }
    for (size_t i = 0; i < queries.size(); ++i)
        queries[i]->openRead(std::move(rows[i]));
}

void TQuery::OpenWith(const std::vector<TQuery *> &companions)
{
    const std::optional<std::vector<PgSession::Read>> reads = readsOf(*connectedDatabase()->Session(), companions);
    if (!reads) {
        openEach(companions);
        return Open();
    }
    Close();
    // readsOf has already closed the companions; this query is closed here before its own text
    // goes out.
    TDatabase *db = connectedDatabase();
    const OracleAdapter::AdaptedSql sql = db->Session()->adapt(sql_.Text());
    std::vector<std::unique_ptr<PgRows>> rows;
    try {
        // This query's rows come back for the Open below. The companions' rows arrive in rows, in
        // the same order.
        readAlready_ = db->Session()->open(sql, boundValues(params_, sql), kFetchBatch, *reads, rows);
    } catch (const EDatabaseError &) {
        // The companions are still opened before this query's error is rethrown.
        openEach(companions);
        throw;
    }
    for (size_t i = 0; i < companions.size(); ++i)
        companions[i]->openRead(std::move(rows[i]));
    Open();
}

void TQuery::ReadAhead()
{
    TDatabase *db = Database();
    // Unlike Open, this never connects; on a database that is not connected it does nothing.
    if (!db->Connected() || !db->Session())
        return;
    const OracleAdapter::AdaptedSql sql = db->Session()->adapt(sql_.Text());
    if (sql.statements.size() != 1 || !sql.statements.first().returnsRows)
        return;
    db->Session()->readAhead().ask({sql.statements.first().text.toUtf8(), boundValues(params_, sql), kFetchBatch});
}

bool TQuery::FetchBatch(std::vector<TRecordBuffer> &into)
{
    if (!rows_)
        return false;
    const PgRows::Slice slice = rows_->next(kFetchBatch);
    const int n = int(columnTypes_.size());
    // Each entry is a row index into the slice's result.
    for (int r : slice.rows) {
        TRecordBuffer rec;
        rec.values.resize(n);
        for (int c = 0; c < n; ++c)
            rec.values[c] = PgDriver::cellValue(slice.result, r, c, columnTypes_[c]);
        into.push_back(std::move(rec));
    }
    if (!rows_->atEnd())
        return true;
    rows_.reset(); // frees the rows read
    return false;
}

void TQuery::openRead(std::unique_ptr<PgRows> rows)
{
    readAlready_ = std::move(rows);
    Open();
}

void TQuery::InternalClose() { rows_.reset(); }

void TQuery::ExecSQL()
{
    Close();
    TDatabase *db = connectedDatabase();
    const OracleAdapter::AdaptedSql sql = db->Session()->adapt(sql_.Text());
    PgDriver::Result res = db->Session()->exec(sql, boundValues(params_, sql));
    const char *affected = PQcmdTuples(res.get());
    // An empty count string, given for commands without a row count, gives 0; "UPDATE 3" gives
    // "3", which becomes 3.
    rowsAffected_ = (affected && *affected) ? QByteArray(affected).toInt() : 0;
}

void TQuery::OpenThenExec(const QStringList &command)
{
    PgSession &session = *connectedDatabase()->Session();
    const std::optional<std::vector<PgSession::Read>> reads = readsOf(session, {this});
    const OracleAdapter::AdaptedSql sql = session.adapt(command.join(QLatin1Char('\n')));
    // Fallback: opens this query as usual, then runs the command through a separate query on the
    // same database.
    const auto alone = [&] {
        Open();
        TQuery c;
        c.DatabaseName = DatabaseName;
        c.SQL().Assign(command);
        c.ExecSQL();
    };
    // The command may go along only as a single statement with no parameters, and only when this
    // query qualifies as well.
    if (!reads || sql.statements.size() != 1 || !sql.paramNames.isEmpty())
        return alone();
    std::vector<std::unique_ptr<PgRows>> rows;
    PgDriver::Result done;
    try {
        rows = session.readThenRun(*reads, {sql.statements.first().text.toUtf8(), {}}, done);
    } catch (const EDatabaseError &) {
        return alone();
    }
    // Only this query's rows are opened; the command's answer stays in done.
    openRead(std::move(rows.front()));
}
