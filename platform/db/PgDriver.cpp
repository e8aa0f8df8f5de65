#include "PgDriver.h"

#include "EDatabaseError.h"
#include "TDateTime.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace PgDriver {

namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.oid).
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
    kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
    kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700, kUnknown = 0
};

QByteArray numberText(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

struct Encoded {
    std::vector<Oid> types;
    std::vector<QByteArray> data;
    std::vector<const char *> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    bool hasStrings = false;
};

Encoded encode(const std::vector<BoundValue> &values, bool untypedStrings)
{
    Encoded e;
    const size_t n = values.size();
    e.types.resize(n);
    e.data.resize(n);
    e.pointers.resize(n, nullptr);
    e.lengths.resize(n, 0);
    e.formats.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const BoundValue &b = values[i];
        const bool isNull = b.value.isNull() || !b.value.isValid()
            || (b.value.typeId() == QMetaType::QString && b.value.toString().isEmpty());
        switch (b.type) {
        case TFieldType::ftFloat:
        case TFieldType::ftInteger:
            e.types[i] = kNumeric;
            if (!isNull)
                e.data[i] = numberText(b.value.toDouble());
            break;
        case TFieldType::ftString:
            e.hasStrings = true;
            e.types[i] = untypedStrings ? kUnknown : kText;
            if (!isNull)
                e.data[i] = b.value.toString().toUtf8();
            break;
        case TFieldType::ftDateTime:
            e.types[i] = kTimestamp;
            if (!isNull) {
                const QDateTime dt = b.value.typeId() == QMetaType::QDateTime
                    ? b.value.toDateTime()
                    : DateTimeUtil::toQDateTime(b.value.toDouble());
                e.data[i] = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
            }
            break;
        case TFieldType::ftBoolean:
            e.types[i] = kBool;
            if (!isNull)
                e.data[i] = b.value.toBool() ? "t" : "f";
            break;
        case TFieldType::ftBlob:
            e.types[i] = kBytea;
            e.formats[i] = 1;
            if (!isNull)
                e.data[i] = b.value.toByteArray();
            break;
        case TFieldType::ftUnknown:
            e.types[i] = kUnknown;
            if (!isNull)
                e.data[i] = b.value.toString().toUtf8();
            break;
        }
        if (!isNull) {
            // A non-null empty value (an empty blob) still needs a valid pointer.
            e.pointers[i] = e.data[i].isNull() ? "" : e.data[i].constData();
            e.lengths[i] = int(e.data[i].size());
        }
    }
    return e;
}

bool failed(const PGresult *res)
{
    if (!res)
        return true;
    const ExecStatusType s = PQresultStatus(res);
    return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_EMPTY_QUERY;
}

QString sqlState(const PGresult *res)
{
    const char *s = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return s ? QString::fromLatin1(s) : QString();
}

Result send(PGconn *conn, const QByteArray &text, const Encoded &e)
{
    return Result(PQexecParams(conn, text.constData(), int(e.types.size()), e.types.data(),
                               e.pointers.data(), e.lengths.data(), e.formats.data(), 0));
}

void plain(PGconn *conn, const char *text)
{
    Result r(PQexec(conn, text));
    if (failed(r.get()))
        raiseError(conn, r.get());
}

} // namespace

EDatabaseError errorOf(PGconn *conn, const PGresult *res)
{
    QString message;
    if (res) {
        if (const char *primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY))
            message = QString::fromUtf8(primary);
    }
    if (message.isEmpty())
        message = QString::fromUtf8(conn ? PQerrorMessage(conn) : "").trimmed();
    if (message.isEmpty())
        message = QStringLiteral("Falha de comunicação com o banco de dados");
    return EDatabaseError(message, sqlState(res));
}

void raiseError(PGconn *conn, const PGresult *res)
{
    throw errorOf(conn, res);
}

namespace {

struct Command {
    QByteArray text;
    const Encoded *values = nullptr; // none when null
};

// Sends the commands in one round trip (libpq's pipeline mode) and gives back
// each one's result. A sync point follows every command, so each runs as if
// sent alone: outside a transaction block each commits by itself (a holdable
// cursor is filled once, when its declaration commits, not again after a
// fetch), and a failure does not make the server skip the commands after it.
std::vector<Result> sendTogether(PGconn *conn, const std::vector<Command> &commands)
{
    static const Encoded none;
    if (!PQenterPipelineMode(conn))
        raiseError(conn, nullptr);
    bool sent = true;
    for (const Command &c : commands) {
        const Encoded &e = c.values ? *c.values : none;
        sent = sent
            && PQsendQueryParams(conn, c.text.constData(), int(e.types.size()), e.types.data(), e.pointers.data(),
                                 e.lengths.data(), e.formats.data(), 0)
            && PQpipelineSync(conn);
    }

    // Each command gives its result, maybe an error from its implicit commit,
    // a null (not always after a failure) and then its sync point.
    std::vector<Result> results;
    while (sent && results.size() < commands.size()) {
        Result first;
        int nulls = 0;
        for (;;) {
            PGresult *r = PQgetResult(conn);
            if (!r) {
                if (++nulls > 1)
                    break; // nothing more is coming: the connection failed under us
                continue;
            }
            nulls = 0;
            if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                break;
            }
            // An error after a command's own result is its commit failing (a
            // holdable cursor is filled then): that is the command's outcome.
            if (!first || (failed(r) && !failed(first.get())))
                first.reset(r);
            else
                PQclear(r);
        }
        if (!first || nulls > 1)
            break;
        results.push_back(std::move(first));
    }
    if (!sent || results.size() != commands.size() || !PQexitPipelineMode(conn))
        raiseError(conn, nullptr);
    return results;
}

// The first of the results sent together that failed, or their end.
std::vector<Result>::iterator firstFailure(std::vector<Result> &sent)
{
    return std::find_if(sent.begin(), sent.end(), [](const Result &r) { return failed(r.get()); });
}

const QByteArray kSavepoint = "SAVEPOINT pgdriver_statement";
const QByteArray kRelease = "RELEASE SAVEPOINT pgdriver_statement";
const QByteArray kRollbackTo = "ROLLBACK TO SAVEPOINT pgdriver_statement";

// A failed statement inside a transaction is undone alone.
void undoStatement(PGconn *conn)
{
    Result(PQexec(conn, kRollbackTo.constData()));
    Result(PQexec(conn, kRelease.constData()));
}

// What the driver remembers of each connection: the cursors its reading
// transaction is open for, and the cursors lost when such a transaction failed,
// with the error their next fetch raises.
struct Readings {
    std::mutex lock;
    std::unordered_map<PGconn *, std::vector<QByteArray>> open;
    std::map<std::pair<PGconn *, QByteArray>, EDatabaseError> lost;

    size_t count(PGconn *conn)
    {
        std::lock_guard guard(lock);
        const auto it = open.find(conn);
        return it == open.end() ? 0 : it->second.size();
    }
    bool has(PGconn *conn, const QByteArray &cursor)
    {
        std::lock_guard guard(lock);
        const auto it = open.find(conn);
        return it != open.end() && std::find(it->second.begin(), it->second.end(), cursor) != it->second.end();
    }
    void add(PGconn *conn, const QByteArray &cursor)
    {
        std::lock_guard guard(lock);
        open[conn].push_back(cursor);
    }
    // True when it was the last one.
    bool remove(PGconn *conn, const QByteArray &cursor)
    {
        std::lock_guard guard(lock);
        auto &cursors = open[conn];
        cursors.erase(std::remove(cursors.begin(), cursors.end(), cursor), cursors.end());
        if (!cursors.empty())
            return false;
        open.erase(conn);
        return true;
    }
    std::vector<QByteArray> takeAll(PGconn *conn)
    {
        std::lock_guard guard(lock);
        std::vector<QByteArray> cursors;
        if (const auto it = open.find(conn); it != open.end()) {
            cursors = std::move(it->second);
            open.erase(it);
        }
        return cursors;
    }
    std::optional<EDatabaseError> takeLost(PGconn *conn, const QByteArray &cursor)
    {
        std::lock_guard guard(lock);
        const auto it = lost.find({conn, cursor});
        if (it == lost.end())
            return std::nullopt;
        EDatabaseError error = it->second;
        lost.erase(it);
        return error;
    }
    // The reading transaction failed: its cursors are gone, and tell why when next read.
    void loseAll(PGconn *conn, const EDatabaseError &error)
    {
        if (PQtransactionStatus(conn) != PQTRANS_IDLE)
            Result(PQexec(conn, "ROLLBACK"));
        for (const QByteArray &cursor : takeAll(conn)) {
            std::lock_guard guard(lock);
            lost.insert_or_assign({conn, cursor}, error);
        }
    }
};

Readings &readings()
{
    static Readings r;
    return r;
}

// A reading transaction writes nothing, so that undoing it never loses work.
const QByteArray kBeginReading = "BEGIN TRANSACTION READ ONLY";
const QLatin1String kWritesInReadOnly("25006");

} // namespace

void settle(PGconn *conn)
{
    if (!readings().count(conn))
        return;
    // The server keeps the rows not read yet now; should that fail, the
    // cursors are gone with the transaction and their next fetch tells why.
    Result r(PQexec(conn, "COMMIT"));
    if (failed(r.get()))
        readings().loseAll(conn, errorOf(conn, r.get()));
    else
        readings().takeAll(conn);
}

bool readingOnly(PGconn *conn)
{
    return readings().count(conn) != 0;
}

void forget(PGconn *conn)
{
    Readings &r = readings();
    std::lock_guard guard(r.lock);
    r.open.erase(conn);
    for (auto it = r.lost.begin(); it != r.lost.end();)
        it = it->first.first == conn ? r.lost.erase(it) : std::next(it);
}

namespace {

void requireConnection(PGconn *conn)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        throw EDatabaseError(QStringLiteral("Banco de dados não conectado"));
}

} // namespace

Result exec(PGconn *conn, const QString &text, const std::vector<BoundValue> &values)
{
    requireConnection(conn);
    settle(conn);
    const QByteArray utf8 = text.toUtf8();
    const Encoded typed = encode(values, false);

    // Inside a transaction a failed statement is undone alone, as Oracle does, and
    // the transaction stays usable for the caller's rollback or retry. The
    // savepoint, the statement and its release travel together.
    const bool inTransaction = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    Result r;
    if (inTransaction) {
        std::vector<Result> sent = sendTogether(conn, {{kSavepoint}, {utf8, &typed}, {kRelease}});
        if (failed(sent[0].get()))
            raiseError(conn, sent[0].get());
        if (!failed(sent[1].get()) && !failed(sent[2].get()))
            return std::move(sent[1]);
        r = std::move(sent[1]); // the savepoint is still there: the release failed in the aborted transaction
        if (!failed(r.get()))
            r = std::move(sent[2]);
    } else {
        r = send(conn, utf8, typed);
    }
    if (failed(r.get()) && typed.hasStrings && sqlState(r.get()) == QLatin1String("42883")) {
        if (inTransaction)
            plain(conn, kRollbackTo.constData());
        Result retry = send(conn, utf8, encode(values, true));
        if (!failed(retry.get()))
            r = std::move(retry); // else the first, typed, complaint is the clearer one
    }
    if (failed(r.get())) {
        if (inTransaction)
            undoStatement(conn);
        raiseError(conn, r.get());
    }
    if (inTransaction)
        plain(conn, kRelease.constData());
    return r;
}

namespace {

// Runs a statement and then a second one without values (a cursor's declaration
// and its first fetch) in one round trip, both under the same rules as exec.
// Returns the second one's result.
Result execFollowedBy(PGconn *conn, const QString &text, const std::vector<BoundValue> &values,
                      const QString &next)
{
    requireConnection(conn);
    settle(conn);
    const Encoded typed = encode(values, false);
    const bool inTransaction = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    std::vector<Command> commands{{text.toUtf8(), &typed}, {next.toUtf8()}};
    if (inTransaction) {
        commands.insert(commands.begin(), Command{kSavepoint});
        commands.push_back(Command{kRelease});
    }
    std::vector<Result> sent = sendTogether(conn, commands);
    const auto failure = firstFailure(sent);
    if (failure == sent.end())
        return std::move(sent[inTransaction ? 2 : 1]);

    if (inTransaction && failure != sent.begin())
        undoStatement(conn);
    if (typed.hasStrings && sqlState(failure->get()) == QLatin1String("42883")) {
        // One at a time, so that the first may be sent again with its strings untyped.
        exec(conn, text, values);
        return exec(conn, next, {});
    }
    raiseError(conn, failure->get());
}

} // namespace

Result execAdapted(PGconn *conn, const OracleAdapter::AdaptedSql &sql,
                   const std::vector<BoundValue> &values)
{
    if (sql.statements.isEmpty())
        throw EDatabaseError(QStringLiteral("Comando SQL vazio"));
    requireConnection(conn);
    settle(conn);
    if (!sql.atomic || sql.statements.size() == 1) {
        Result last;
        for (const auto &s : sql.statements)
            last = exec(conn, s.text, values);
        return last;
    }

    const bool inTransaction = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    plain(conn, inTransaction ? "SAVEPOINT pgdriver_block" : "BEGIN");
    try {
        Result last;
        for (const auto &s : sql.statements)
            last = exec(conn, s.text, values);
        plain(conn, inTransaction ? "RELEASE SAVEPOINT pgdriver_block" : "COMMIT");
        return last;
    } catch (...) {
        Result(PQexec(conn, inTransaction ? "ROLLBACK TO SAVEPOINT pgdriver_block" : "ROLLBACK"));
        throw;
    }
}

Result openCursor(PGconn *conn, const QByteArray &name, const QString &query,
                  const std::vector<BoundValue> &values, int firstBatch)
{
    requireConnection(conn);
    const QString declare = QStringLiteral("DECLARE ") + QString::fromLatin1(name)
        + QStringLiteral(" NO SCROLL CURSOR WITH HOLD FOR ") + query;
    const QString fetch = QStringLiteral("FETCH FORWARD %1 FROM ").arg(firstBatch) + QString::fromLatin1(name);
    // Another list being read: this one joins its transaction, under a
    // savepoint so that its failure leaves the others readable.
    const bool joining = readings().count(conn) != 0;
    if (!joining && PQtransactionStatus(conn) != PQTRANS_IDLE)
        return execFollowedBy(conn, declare, values, fetch); // the session's transaction

    const QByteArray declareText = declare.toUtf8();
    const QByteArray fetchText = fetch.toUtf8();
    std::optional<EDatabaseError> typedFailure;
    for (const bool untyped : {false, true}) {
        const Encoded e = encode(values, untyped);
        std::vector<Result> sent = joining
            ? sendTogether(conn, {{kSavepoint}, {declareText, &e}, {fetchText}, {kRelease}})
            : sendTogether(conn, {{kBeginReading}, {declareText, &e}, {fetchText}});
        const auto failure = firstFailure(sent);
        if (failure == sent.end()) {
            readings().add(conn, name);
            return std::move(sent[2]);
        }
        const EDatabaseError error = errorOf(conn, failure->get());
        if (joining)
            undoStatement(conn);
        else
            Result(PQexec(conn, "ROLLBACK"));
        if (error.SqlState() == kWritesInReadOnly) {
            // A query that writes (a sequence's next value) runs and commits on its own.
            settle(conn);
            return execFollowedBy(conn, declare, values, fetch);
        }
        if (typedFailure)
            throw *typedFailure; // the typed complaint is the clearer one
        typedFailure = error;
        // Strings sent again untyped, so that the server infers their type.
        if (!e.hasStrings || error.SqlState() != QLatin1String("42883"))
            break;
    }
    throw *typedFailure;
}

Result fetchCursor(PGconn *conn, const QByteArray &name, int count)
{
    requireConnection(conn);
    const QString fetch = QStringLiteral("FETCH FORWARD %1 FROM ").arg(count) + QString::fromLatin1(name);
    if (readings().has(conn, name)) {
        const QByteArray text = fetch.toUtf8();
        if (readings().count(conn) == 1) {
            Result r(PQexec(conn, text.constData()));
            if (failed(r.get())) {
                const EDatabaseError error = errorOf(conn, r.get());
                readings().takeAll(conn);
                Result(PQexec(conn, "ROLLBACK")); // read only: nothing else is undone
                throw error;
            }
            return r;
        }
        // Other lists share the transaction: a failure here must not end it.
        std::vector<Result> sent = sendTogether(conn, {{kSavepoint}, {text}, {kRelease}});
        const auto failure = firstFailure(sent);
        if (failure == sent.end())
            return std::move(sent[1]);
        const EDatabaseError error = errorOf(conn, failure->get());
        undoStatement(conn);
        closeCursor(conn, name);
        throw error;
    }
    if (std::optional<EDatabaseError> lost = readings().takeLost(conn, name))
        throw *lost;
    return exec(conn, fetch, {});
}

void closeCursor(PGconn *conn, const QByteArray &name)
{
    if (readings().has(conn, name)) {
        // Closed before the commit, the cursor costs the server nothing more.
        const bool last = readings().remove(conn, name);
        Result r(PQexec(conn, ("CLOSE " + name + (last ? "; COMMIT" : "")).constData()));
        if (failed(r.get()))
            readings().loseAll(conn, errorOf(conn, r.get()));
        return;
    }
    if (readings().takeLost(conn, name) || !conn || PQstatus(conn) != CONNECTION_OK)
        return; // nothing left on the server to close
    // A cursor already gone with a rolled-back transaction needs no closing; the
    // savepoint keeps that failure from spoiling an open transaction.
    try {
        exec(conn, QStringLiteral("CLOSE ") + QString::fromLatin1(name), {});
    } catch (const EDatabaseError &) {
    }
}

TFieldType fieldTypeOf(Oid type)
{
    switch (type) {
    case kInt2: case kInt4: case kInt8: case kOid:
    case kFloat4: case kFloat8: case kNumeric:
        return TFieldType::ftFloat;
    case kDate: case kTimestamp: case kTimestampTz:
        return TFieldType::ftDateTime;
    case kBytea:
        return TFieldType::ftBlob;
    case kBool:
        return TFieldType::ftBoolean;
    default:
        return TFieldType::ftString;
    }
}

namespace {

// Reads the digits at [from, from + count) of s; false if any is not a digit.
bool digitsAt(const char *s, int len, int from, int count, int &out)
{
    if (from + count > len)
        return false;
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// PostgreSQL's ISO output: "2026-12-15" for a date, "2026-12-15 10:20:30" for a
// timestamp, then maybe a fraction (kept to the millisecond) and a zone offset
// (dropped: the ERP keeps local wall-clock times). Read by hand because
// QDateTime::fromString with a format costs more than the rest of a row.
QDateTime isoDateTime(const char *s, int len)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (len < 10 || s[4] != '-' || s[7] != '-' || !digitsAt(s, len, 0, 4, year)
        || !digitsAt(s, len, 5, 2, month) || !digitsAt(s, len, 8, 2, day))
        return QDateTime(); // infinity and other shapes no column of ours holds
    if (len >= 19 && s[10] == ' ' && s[13] == ':' && s[16] == ':') {
        if (!digitsAt(s, len, 11, 2, hour) || !digitsAt(s, len, 14, 2, minute) || !digitsAt(s, len, 17, 2, second))
            return QDateTime();
        if (len > 20 && s[19] == '.') {
            int scale = 100;
            for (int i = 20; i < 23 && i < len && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
                msec += (s[i] - '0') * scale;
        }
    }
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

} // namespace

QVariant cellValue(const PGresult *res, int row, int column, TFieldType type)
{
    if (PQgetisnull(res, row, column))
        return QVariant();
    const char *raw = PQgetvalue(res, row, column);
    switch (type) {
    case TFieldType::ftFloat:
    case TFieldType::ftInteger: {
        double v = 0;
        const char *end = raw + PQgetlength(res, row, column);
        std::from_chars(raw, end, v);
        return v;
    }
    case TFieldType::ftDateTime:
        return isoDateTime(raw, PQgetlength(res, row, column));
    case TFieldType::ftBlob: {
        size_t len = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(raw), &len);
        QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(len));
        PQfreemem(bytes);
        return out;
    }
    case TFieldType::ftBoolean:
        return raw[0] == 't';
    case TFieldType::ftString:
    case TFieldType::ftUnknown:
        break;
    }
    return QString::fromUtf8(raw, PQgetlength(res, row, column));
}

QString columnName(const PGresult *res, int column)
{
    const QString name = QString::fromUtf8(PQfname(res, column));
    for (const QChar c : name)
        if (c.isUpper())
            return name;
    return name.toUpper();
}

} // namespace PgDriver
