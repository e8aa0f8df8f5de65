/*
 * Routes every query of one session to where it is read and sends statements through run, which
 * appends the queries asked ahead to the end of the same round trip and keeps their answers only
 * when all of them read. open takes answers read ahead first, then openHere sends the remaining
 * companions and the list's first batch in one read-only transaction; when the list needs later
 * batches, listFrom hands PgRows a batch reader that uses the reading connection or readHere. A
 * pending BEGIN waits in pending_: exec sends it with the next statement, and beginNow sends it
 * alone before any read that must see it. The TextMemo members remember per text what was learned
 * (adapted statements, keysets, texts that write, string typing), so each is worked out once per
 * session.
 */
#include "PgSession.h"

#include "ScopeExit.h"
#include "TextMemo.h"

#include <algorithm>
#include <memory>

namespace {

// Opens the transaction in which first batches, typing tries and, when the connection is idle, the
// reads asked ahead are sent; a statement that writes fails in it.
const QByteArray kBeginHere = "BEGIN TRANSACTION READ ONLY";
// Used when the connection will still be in a transaction after the run: the reads asked ahead go
// under this savepoint with SET LOCAL read-only, then are rolled back to it and released, which
// also undoes the SET LOCAL, so the host's transaction is left as it was.
const QByteArray kAheadSavepoint = "SAVEPOINT pgreadahead";
const QByteArray kAheadReadOnly = "SET LOCAL transaction_read_only = on";
const QByteArray kAheadUndo = "ROLLBACK TO SAVEPOINT pgreadahead";
const QByteArray kAheadRelease = "RELEASE SAVEPOINT pgreadahead";
// Lets the typed attempt fail without aborting the transaction, so the untyped attempt can still
// run in the same round trip.
const QByteArray kTypingSavepoint = "SAVEPOINT pgtyping";
const QByteArray kTypingUndo = "ROLLBACK TO SAVEPOINT pgtyping";

// Only reads that bind a value as ftString can hit the string-against-number mismatch that
// readTryingTyping tries out.
bool bindsStrings(const std::vector<PgDriver::BoundValue> &values)
{
    return std::any_of(values.begin(), values.end(),
                       [](const PgDriver::BoundValue &v) { return v.type == TFieldType::ftString; });
}

// What the reading side may not read (the host session's temporary tables,
// what its login has no right to): the host's connection serves.
bool onlyTheHostCanRead(const EDatabaseError &error)
{
    return error.Kind() == DbErrorKind::UndefinedTable || error.Kind() == DbErrorKind::InsufficientPrivilege;
}

// The rows of a statement read whole; one that returns none is refused.
std::unique_ptr<PgRows> rowsOf(PgDriver::Result res)
{
    // A statement that ran but returned no rows (for example an UPDATE, whose status is
    // PGRES_COMMAND_OK) is rejected here.
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        throw EDatabaseError(QStringLiteral("O comando não retorna registros"));
    return std::make_unique<PgRows>(std::move(res));
}

} // namespace

PgSession::PgSession(PGconn *conn, const QByteArray &readingConnInfo, const QStringList &carriedSettings,
                     QString roleGate)
    : conn_(conn), carried_(carriedSettings), roleGate_(std::move(roleGate))
{
    // With no reading connection, reader_ stays null: every batch is read with readHere, and no
    // settings statement is sent with first batches.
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

std::optional<KeysetQuery> PgSession::keysetOf(const QString &text)
{
    // A list's text is read for its order once, not at every search.
    if (std::optional<std::optional<KeysetQuery>> known = keysets_.find(text))
        return std::move(*known);
    // An empty result is remembered too, so a text whose order cannot be followed is not parsed
    // again at every search.
    std::optional<KeysetQuery> keyset = KeysetQuery::parse(text);
    keysets_.add(text, keyset);
    return keyset;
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

std::vector<PgDriver::Result> PgSession::run(std::vector<PgDriver::Statement> statements, PgDriver::Guard guard,
                                             const QByteArray &begin, After after, bool keepAnswers)
{
    // Answers kept by earlier runs are dropped before these statements go out; only commit keeps
    // them.
    if (!keepAnswers)
        readAhead_.sent();
    // The asked reads are taken out here: whether or not they are kept below, they are not sent
    // again with the next run.
    std::vector<PgReadAhead::Read> reads = readAhead_.takeAsked();
    // The caller's statements come first; the results of everything appended after them are cut
    // off before returning.
    const size_t own = statements.size();
    const bool inTransaction = after == After::InTransaction;
    struct Place {
        size_t rows;
        bool state; // the reading side's state follows the rows
    };
    std::vector<Place> places;
    if (!reads.empty()) {
        // Idle after the run: the reads get their own read-only transaction closed by COMMIT.
        // Still in a transaction: savepoint, read-only, reads, rollback and release.
        statements.push_back({inTransaction ? kAheadSavepoint : kBeginHere});
        if (inTransaction)
            statements.push_back({kAheadReadOnly, nullptr, true});
        for (PgReadAhead::Read &r : reads) {
            std::optional<KeysetQuery> keyset;
            // A read that asked for a first batch is sent as one only when its text is not known
            // to write and has a keyset; firstBatch 0 then marks the answer as whole, which is how
            // openHere asks take for it.
            if (r.firstBatch > 0 && !writingQueries_.contains(r.text))
                keyset = keysetOf(QString::fromUtf8(r.text));
            if (!keyset)
                r.firstBatch = 0; // read whole, as its Open would
            // Records where each read's rows land and whether a settings row for the reading side
            // follows them (only for keyset lists when a reading connection exists).
            places.push_back({statements.size(), keyset && reader_});
            statements.push_back({keyset ? keyset->firstBatch(r.firstBatch) : r.text, &r.values, true});
            if (keyset && reader_) {
                PgDriver::Statement state = carried_.readStatement();
                state.mayFail = true;
                statements.push_back(state);
            }
        }
        if (inTransaction) {
            statements.push_back({kAheadUndo});
            statements.push_back({kAheadRelease});
        } else {
            statements.push_back({"COMMIT"});
        }
    }

    ScopeExit dropAll([this] { readAhead_.clear(); }); // on any error: each query runs at its own Open
    std::vector<PgDriver::Result> results = PgDriver::runGuarded(conn_, statements, guard, begin, &untyped_);
    dropAll.Dismiss();

    // All or nothing: if any read or its settings statement failed, none is kept, and each of them
    // runs again at its own Open.
    const bool allRead = std::all_of(places.begin(), places.end(), [&](const Place &p) {
        return PQresultStatus(results[p.rows].get()) == PGRES_TUPLES_OK
               && (!p.state || !PgDriver::failed(results[p.rows + 1].get()));
    });
    if (allRead)
        for (size_t i = 0; i < places.size(); ++i) {
            const Place &p = places[i];
            // The answer carries the first batch it was read with (0 for whole) and whether it was
            // read inside a transaction.
            PgReadAhead::Answer answer{std::move(results[p.rows]),
                                       p.state ? std::move(results[p.rows + 1]) : PgDriver::Result(),
                                       reads[i].firstBatch, inTransaction};
            readAhead_.keep(std::move(reads[i]), std::move(answer));
        }
    results.resize(own);
    return results;
}

PgDriver::Result PgSession::runAlone(const QByteArray &text, const std::vector<PgDriver::BoundValue> &values)
{
    PgDriver::requireConnection(conn_);
    // Inside the host's transaction the statement runs under a savepoint guard; outside one, with
    // no guard.
    const bool inTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    return std::move(run({{text, &values}}, inTransaction ? PgDriver::Guard::Savepoint : PgDriver::Guard::None, {},
                         inTransaction ? After::InTransaction : After::Idle)
                         .front());
}

std::unique_ptr<PgRows> PgSession::readWhole(const OracleAdapter::AdaptedSql &sql,
                                             const std::vector<PgDriver::BoundValue> &values)
{
    // Only a single statement can try typing; a multi-statement text goes through execAdapted,
    // which bypasses run, so earlier answers are dropped by hand first.
    if (sql.statements.size() == 1) {
        const QByteArray text = sql.statements.first().text.toUtf8();
        if (std::optional<PgDriver::Result> rows = readTryingTyping(text, values))
            return rowsOf(std::move(*rows));
        return rowsOf(runAlone(text, values));
    }
    readAhead_.sent();
    return rowsOf(PgDriver::execAdapted(conn_, sql, values, &untyped_));
}

std::optional<PgDriver::Result> PgSession::readTryingTyping(const QByteArray &text,
                                                            const std::vector<PgDriver::BoundValue> &values)
{
    // A string compared with a number (which Oracle converts) is found out
    // by the server only when it runs the text: the first time, typed and
    // untyped go in one read-only round trip rather than one after the other.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE || !bindsStrings(values) || typingTried_.contains(text)
        || PgDriver::needsUntypedStrings(untyped_, text))
        return std::nullopt;
    // Marked before sending, so a failing try is not repeated on every open of the same text.
    typingTried_.add(text);
    // Results: r[0] savepoint, r[1] typed, r[2] rollback, r[3] untyped, r[4] COMMIT. Typed rows
    // OK: r[1]. Typed fails with UndefinedFunction while untyped reads: the text is learned as
    // untyped and r[3] is returned.
    std::vector<PgDriver::Result> r =
        run({{kTypingSavepoint}, {text, &values, true}, {kTypingUndo}, {text, &values, true, true}, {"COMMIT"}},
            PgDriver::Guard::Begin, kBeginHere, After::Idle);
    if (PQresultStatus(r[1].get()) == PGRES_TUPLES_OK)
        return std::move(r[1]);
    if (PgDriver::errorOf(conn_, r[1].get()).Kind() == DbErrorKind::UndefinedFunction
        && PQresultStatus(r[3].get()) == PGRES_TUPLES_OK) {
        PgDriver::learnUntypedStrings(untyped_, text);
        return std::move(r[3]);
    }
    return std::nullopt; // it fails, or writes: run as always, where it says why
}

PgDriver::Result PgSession::readHere(const QByteArray &text, const std::vector<PgDriver::BoundValue> &values)
{
    PgDriver::requireConnection(conn_);
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) // the host's own transaction: within it, as it is
        return std::move(run({{text, &values}}, PgDriver::Guard::Savepoint, {}, After::InTransaction).front());
    // Idle: a read-only transaction with its COMMIT in the same round trip, so nothing stays open
    // after the batch.
    return std::move(run({{text, &values}, {"COMMIT"}}, PgDriver::Guard::Begin, kBeginHere, After::Idle).front());
}

PgRows::BatchReader PgSession::batchReader(std::optional<PgSessionState> state)
{
    // With no reading connection, or no settings read with the first batch, each later batch is
    // read on the session's connection.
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
                // An empty answer (cannot connect, or too far behind) sends only this batch to the
                // host; the list may use the reading side again on its next batch.
                if (std::optional<PgDriver::Result> rows = reader_->read(text, values, *carried))
                    return std::move(*rows);
            } catch (const EDatabaseError &error) {
                // Any other failure of the query reaches the caller; only missing tables or
                // missing rights send the rest of the list to the host.
                if (!onlyTheHostCanRead(error))
                    throw;
                *hereOnly = true;
            }
        }
        return readHere(text, values);
    };
}

void PgSession::beginWithNext(QByteArray begin, QByteArray withBegin, std::vector<PgDriver::BoundValue> withBeginValues,
                              std::function<void(const PGresult *)> begun)
{
    // Replaces any earlier pending begin and starts with no commitLost.
    pending_ = PendingBegin{std::move(begin), std::move(withBegin), std::move(withBeginValues), std::move(begun), {}};
}

void PgSession::commitWithNext(std::function<void()> lost)
{
    if (pending_)
        pending_->commitLost = std::move(lost);
}

void PgSession::beginNow()
{
    if (!pending_)
        return;
    // Taken out and reset before sending, so a failing BEGIN is not left pending to be sent again.
    const PendingBegin pending = std::move(*pending_);
    pending_.reset();
    run({{pending.withBegin, &pending.values, false, false, nullptr, &pending.begun}}, PgDriver::Guard::Begin,
        pending.begin, After::InTransaction);
}

void PgSession::commit()
{
    PgDriver::requireConnection(conn_);
    // keepAnswers: answers read inside the transaction being committed still stand.
    run({{"COMMIT"}}, PgDriver::Guard::None, {}, After::Idle, true);
}

std::vector<size_t> PgSession::takeReadAhead(const std::vector<Read> &reads, std::vector<std::unique_ptr<PgRows>> &rows)
{
    std::vector<size_t> unread;
    for (size_t i = 0; i < reads.size(); ++i) {
        // Companions are read whole, so only answers read whole (first batch 0) match.
        if (std::optional<PgReadAhead::Answer> answer = readAhead_.take(reads[i].text, reads[i].values, 0))
            rows[i] = rowsOf(std::move(answer->rows));
        else
            unread.push_back(i);
    }
    return unread;
}

std::vector<std::unique_ptr<PgRows>> PgSession::readTogether(const std::vector<Read> &reads)
{
    return readTogether(reads, nullptr, nullptr);
}

std::vector<std::unique_ptr<PgRows>> PgSession::readThenRun(const std::vector<Read> &reads, const Read &command,
                                                            PgDriver::Result &done)
{
    return readTogether(reads, &command, &done);
}

std::vector<std::unique_ptr<PgRows>> PgSession::readTogether(const std::vector<Read> &reads, const Read *command,
                                                             PgDriver::Result *done)
{
    PgDriver::requireConnection(conn_);
    // The pending BEGIN goes first, so these reads see the transaction's work.
    beginNow();
    // What was read ahead is taken first; the rest goes in one round trip.
    std::vector<std::unique_ptr<PgRows>> rows(reads.size());
    const std::vector<size_t> sentAt = takeReadAhead(reads, rows);
    std::vector<PgDriver::Statement> statements;
    for (size_t i : sentAt)
        statements.push_back({reads[i].text, &reads[i].values});
    if (command)
        statements.push_back({command->text, &command->values});
    if (statements.empty())
        return rows;
    std::vector<PgDriver::Result> results;
    // Idle: a plain BEGIN (writable, so a sequence's next value may be read) and a COMMIT whose
    // result is dropped; in a transaction, under a savepoint.
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        statements.push_back({"COMMIT"});
        results = run(std::move(statements), PgDriver::Guard::Begin, "BEGIN", After::Idle);
        results.pop_back();
    } else {
        results = run(std::move(statements), PgDriver::Guard::Savepoint, {}, After::InTransaction);
    }
    if (command) {
        *done = std::move(results.back());
        results.pop_back();
    }
    for (size_t i = 0; i < results.size(); ++i)
        rows[sentAt[i]] = rowsOf(std::move(results[i]));
    return rows;
}

PgDriver::Result PgSession::exec(const OracleAdapter::AdaptedSql &sql, const std::vector<PgDriver::BoundValue> &values)
{
    if (sql.statements.size() != 1) {
        beginNow();
        readAhead_.sent();
        return PgDriver::execAdapted(conn_, sql, values, &untyped_);
    }
    const QByteArray text = sql.statements.first().text.toUtf8();
    // No pending BEGIN: the statement runs as it would alone.
    if (!pending_)
        return runAlone(text, values);
    PgDriver::requireConnection(conn_);
    const PendingBegin pending = std::move(*pending_);
    pending_.reset();
    std::vector<PgDriver::Statement> statements{{pending.withBegin, &pending.values, false, false, nullptr,
                                                 &pending.begun},
                                                {text, &values}};
    // No COMMIT asked for: BEGIN's text goes as the begin, then withBegin at index 0 and the
    // statement at index 1; the connection stays in the transaction.
    if (!pending.commitLost)
        return std::move(run(std::move(statements), PgDriver::Guard::Begin, pending.begin, After::InTransaction)[1]);
    // One unit up to the COMMIT's sync point: a failing statement makes the
    // server skip the COMMIT (the transaction is then rolled back), and the
    // server sends nothing before it has run the COMMIT, so that a client
    // lost meanwhile cannot end the session between the change and its COMMIT.
    std::vector<PgDriver::Statement> unit{{pending.begin, nullptr, false, false, nullptr, nullptr, true}};
    // Results: [0] BEGIN, [1] withBegin, [2] the statement, [3] COMMIT; hence the statement's
    // result is taken at index 2.
    for (PgDriver::Statement &st : statements) {
        st.withNext = true;
        unit.push_back(st);
    }
    unit.push_back({"COMMIT"});
    try {
        return std::move(run(std::move(unit), PgDriver::Guard::None, {}, After::Idle)[2]);
    } catch (const EDatabaseError &) {
        // commitLost runs only when the connection itself was lost; a statement's own error is
        // only raised.
        if (PQstatus(conn_) == CONNECTION_BAD)
            pending.commitLost();
        throw;
    }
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
    beginNow(); // a query inside the transaction reads what it wrote

    // What was read ahead is taken first; the rest is read as it always is.
    std::vector<std::unique_ptr<PgRows>> rows(companions.size());
    const std::vector<size_t> unreadAt = takeReadAhead(companions, rows);
    std::vector<Read> unread;
    for (size_t i : unreadAt)
        unread.push_back(companions[i]);
    std::vector<std::unique_ptr<PgRows>> unreadRows;
    // unreadAt maps each result of openHere back to the companion's place in the caller's order.
    std::unique_ptr<PgRows> list = openHere(sql, values, firstBatch, unread, unreadRows);
    for (size_t i = 0; i < unreadRows.size(); ++i)
        rows[unreadAt[i]] = std::move(unreadRows[i]);
    companionRows = std::move(rows);
    return list;
}

std::unique_ptr<PgRows> PgSession::listFrom(KeysetQuery keyset, const OracleAdapter::AdaptedSql &sql,
                                            const std::vector<PgDriver::BoundValue> &values, int firstBatch,
                                            PgDriver::Result rows, const PGresult *state)
{
    // Fewer rows than the first batch asked for (30 of 50, say) means the list ended within it:
    // all its rows are kept and there are no later batches.
    if (PQntuples(rows.get()) < firstBatch)
        return std::make_unique<PgRows>(std::move(rows));
    if (!keyset.bindColumns(rows.get()))
        return readWhole(sql, values); // its order names no column the list can start from
    std::optional<PgSessionState> carried;
    // Settings are carried only when a reading side exists and its state was read together with
    // the first batch.
    if (reader_ && state)
        carried = PgSessionState::fromResult(carried_, state);
    return std::make_unique<PgRows>(std::move(keyset), values, std::move(rows), firstBatch,
                                    batchReader(std::move(carried)));
}

std::unique_ptr<PgRows> PgSession::openHere(const OracleAdapter::AdaptedSql &sql,
                                            const std::vector<PgDriver::BoundValue> &values, int firstBatch,
                                            const std::vector<Read> &companions,
                                            std::vector<std::unique_ptr<PgRows>> &companionRows)
{
    auto apart = [&] { // the companions in a round trip of their own
        if (!companions.empty())
            companionRows = readTogether(companions);
    };
    const bool single = sql.statements.size() == 1 && sql.statements.first().returnsRows;
    const QString &text = sql.statements.first().text;
    // A keyset is looked for only when idle; a query inside a transaction is read whole there.
    std::optional<KeysetQuery> keyset = single && PQtransactionStatus(conn_) == PQTRANS_IDLE ? keysetOf(text)
                                                                                             : std::nullopt;
    const bool whole = !keyset || writingQueries_.contains(text.toUtf8());
    if (single)
        if (std::optional<PgReadAhead::Answer> a = readAhead_.take(text.toUtf8(), values, whole ? 0 : firstBatch)) {
            // Companions are still read when the list itself was answered ahead.
            apart();
            if (whole || a->firstBatch != firstBatch)
                return rowsOf(std::move(a->rows)); // every row
            return listFrom(std::move(*keyset), sql, values, firstBatch, std::move(a->rows), a->state.get());
        }
    if (whole) {
        apart();
        return readWhole(sql, values);
    }

    // The first batch in the host's session, in a read-only transaction that
    // ends in the same round trip, with what a reading side needs to carry on.
    std::vector<PgDriver::Statement> statements;
    for (const Read &r : companions)
        statements.push_back({r.text, &r.values});
    // Order in the round trip: companions, the first batch, the settings row (when there is a
    // reading side), COMMIT.
    const size_t rowsAt = statements.size();
    statements.push_back({keyset->firstBatch(firstBatch), &values});
    if (reader_)
        statements.push_back(carried_.readStatement());
    statements.push_back({"COMMIT"});
    std::vector<PgDriver::Result> first;
    try {
        first = run(std::move(statements), PgDriver::Guard::Begin, kBeginHere, After::Idle);
    } catch (const EDatabaseError &error) {
        // Only a write attempted in the read-only transaction is handled here; any other failure
        // reaches the caller.
        if (error.Kind() != DbErrorKind::WritesInReadOnly)
            throw;
        if (!companions.empty()) { // which one writes is told apart alone
            apart();
            // companionRows is already filled by apart; with no companions left, the retry tells
            // whether the list itself writes.
            return openHere(sql, values, firstBatch, {}, companionRows);
        }
        // Remembered, so later opens and reads ahead of this text skip the read-only try.
        writingQueries_.add(text.toUtf8());
        return readWhole(sql, values); // a query that writes (a sequence's next value)
    }
    for (size_t i = 0; i < rowsAt; ++i)
        companionRows.push_back(rowsOf(std::move(first[i])));
    // The settings result stays alive in first while listFrom reads it.
    return listFrom(std::move(*keyset), sql, values, firstBatch, std::move(first[rowsAt]),
                    reader_ ? first[rowsAt + 1].get() : nullptr);
}
