#include "PgDriver.h"

#include "EDatabaseError.h"
#include "PgNamedStatements.h"
#include "ScopeExit.h"
#include "TDateTime.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace PgDriver {

namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.oid).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
    kUnknown = 0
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

} // namespace

bool failed(const PGresult *res)
{
    if (!res)
        return true;
    const ExecStatusType s = PQresultStatus(res);
    return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_EMPTY_QUERY;
}

namespace {

QString sqlState(const PGresult *res)
{
    const char *s = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return s ? QString::fromLatin1(s) : QString();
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
    // A failure the server did not report (no SQLSTATE) may be the connection
    // going: reading what is left on it makes libpq find out, when it has not yet.
    QString state = sqlState(res);
    if (conn && state.isEmpty() && PQstatus(conn) == CONNECTION_OK)
        PQconsumeInput(conn);
    // The connection is gone (the server ended it, or the network): the user
    // reads that first, in words of the screen; the driver's text follows.
    if (conn && PQstatus(conn) == CONNECTION_BAD) {
        message = kConnectionLost + QLatin1Char('\n') + message;
        state = kConnectionFailure;
    }
    return EDatabaseError(message, state);
}

void raiseError(PGconn *conn, const PGresult *res) { throw errorOf(conn, res); }

namespace {

struct Command {
    QByteArray text;
    const Encoded *values = nullptr; // none when null
    PgNamedStatements *named = nullptr;
    const std::function<void(const PGresult *)> *arrived = nullptr;
    bool withNext = false; // no sync point of its own
};

// Queues one command's messages: unnamed, or by its name, after the Parse (and
// the DEALLOCATE ALL) it needs. Gives back how many results come before the
// command's own.
int sendCommand(PGconn *conn, const Command &c, const Encoded &e, PgNamedStatements::Use &use)
{
    const int n = int(e.types.size());
    if (!c.named)
        return PQsendQueryParams(conn, c.text.constData(), n, e.types.data(), e.pointers.data(), e.lengths.data(),
                                 e.formats.data(), 0)
                   ? 0
                   : -1;
    use = c.named->use(c.text, e.types);
    if (use.dropAllFirst && !PQsendQueryParams(conn, "DEALLOCATE ALL", 0, nullptr, nullptr, nullptr, nullptr, 0))
        return -1;
    if (use.parse && !PQsendPrepare(conn, use.name.constData(), c.text.constData(), n, e.types.data()))
        return -1;
    if (!PQsendQueryPrepared(conn, use.name.constData(), n, e.pointers.data(), e.lengths.data(), e.formats.data(), 0))
        return -1;
    return int(use.dropAllFirst) + int(use.parse);
}

// Sends the commands in one round trip (libpq's pipeline mode) and gives back
// each one's result. A sync point follows every command, so each runs as if
// sent alone: outside a transaction block each commits by itself, and a
// failure does not make the server skip the commands after it.
std::vector<Result> sendTogether(PGconn *conn, const std::vector<Command> &commands)
{
    static const Encoded none;
    if (!PQenterPipelineMode(conn))
        raiseError(conn, nullptr);
    bool sent = true;
    std::vector<PgNamedStatements::Use> uses(commands.size());
    std::vector<int> before(commands.size(), 0); // results ahead of each command's own
    for (size_t i = 0; i < commands.size() && sent; ++i) {
        before[i] = sendCommand(conn, commands[i], commands[i].values ? *commands[i].values : none, uses[i]);
        sent = before[i] >= 0 && (commands[i].withNext || PQpipelineSync(conn));
    }

    // Each command gives its result, maybe an error from its implicit commit,
    // a null (not always after a failure) and then its sync point. A named
    // one's DEALLOCATE and Parse come first: their failure is its outcome.
    std::vector<Result> results;
    while (sent && results.size() < commands.size()) {
        const size_t i = results.size();
        Result first;
        int nulls = 0;
        for (int seen = 0;;) {
            PGresult *r = PQgetResult(conn);
            if (!r && commands[i].withNext && first && seen > before[i])
                break; // its results end here; the next command's follow without a sync point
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
            if (seen++ < before[i]) {
                if (uses[i].parse && seen == before[i] && !failed(r))
                    commands[i].named->parsed(uses[i].name);
                if (failed(r) && !first)
                    first.reset(r);
                else
                    PQclear(r);
                continue;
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
        if (commands[i].arrived && !failed(first.get()))
            (*commands[i].arrived)(first.get());
        results.push_back(std::move(first));
    }
    if (!sent || results.size() != commands.size() || !PQexitPipelineMode(conn))
        raiseError(conn, nullptr);
    return results;
}

const QByteArray kSavepoint = "SAVEPOINT pgdriver_statement";
const QByteArray kRelease = "RELEASE SAVEPOINT pgdriver_statement";
const QByteArray kRollbackTo = "ROLLBACK TO SAVEPOINT pgdriver_statement";

// Puts the session back as it was before a guarded run that failed.
void undo(PGconn *conn, Guard guard)
{
    if (guard == Guard::Savepoint) {
        Result(PQexec(conn, kRollbackTo.constData()));
        Result(PQexec(conn, kRelease.constData()));
    } else if (guard == Guard::Begin && PQtransactionStatus(conn) != PQTRANS_IDLE) {
        Result(PQexec(conn, "ROLLBACK")); // unless a COMMIT among the statements ended it already
    } else if (guard == Guard::None && PQtransactionStatus(conn) == PQTRANS_INERROR) {
        Result(PQexec(conn, "ROLLBACK")); // begun by the statements themselves, their COMMIT skipped
    }
}

} // namespace

void requireConnection(PGconn *conn)
{
    if (!conn)
        throw EDatabaseError(QStringLiteral("Banco de dados não conectado"));
    if (PQstatus(conn) != CONNECTION_OK)
        throw EDatabaseError(kConnectionLost, kConnectionFailure);
}

void command(PGconn *conn, const char *text)
{
    requireConnection(conn);
    Result r(PQexec(conn, text));
    if (failed(r.get()))
        raiseError(conn, r.get());
}

namespace {

QByteArray keyOf(const std::vector<Statement> &statements)
{
    QByteArray key;
    for (const Statement &s : statements)
        if (!s.mayFail)
            key += s.text + '\0';
    return key;
}

} // namespace

std::vector<Result> runGuarded(PGconn *conn, const std::vector<Statement> &statements, Guard guard,
                               const QByteArray &begin, UntypedTexts *untyped)
{
    requireConnection(conn);
    // Only statements that bind strings can need them untyped: the others are
    // neither retried nor looked up in the memory.
    const bool hasStrings = std::any_of(statements.begin(), statements.end(), [](const Statement &s) {
        return !s.mayFail && s.values && std::any_of(s.values->begin(), s.values->end(), [](const BoundValue &v) {
            return v.type == TFieldType::ftString;
        });
    });
    const QByteArray key = hasStrings && untyped ? keyOf(statements) : QByteArray();

    // One try of the statements, with their strings typed or not: the results,
    // or the first failure with the session put back as it was.
    std::optional<EDatabaseError> failure;
    auto attempt = [&](bool untypedStrings) -> std::optional<std::vector<Result>> {
        std::vector<Encoded> encoded;
        encoded.reserve(statements.size());
        for (const Statement &s : statements)
            encoded.push_back(s.values ? encode(*s.values, untypedStrings || s.untypedStrings) : Encoded{});

        std::vector<Result> results;
        size_t first = 0; // position of the first statement's result
        if (guard == Guard::None && statements.size() == 1 && !statements.front().named) {
            const Encoded &e = encoded.front();
            results.emplace_back(PQexecParams(conn, statements.front().text.constData(), int(e.types.size()),
                                              e.types.data(), e.pointers.data(), e.lengths.data(), e.formats.data(),
                                              0));
            if (statements.front().arrived && !failed(results.front().get()))
                (*statements.front().arrived)(results.front().get());
        } else {
            std::vector<Command> commands;
            if (guard != Guard::None)
                commands.push_back({guard == Guard::Begin ? begin : kSavepoint});
            first = commands.size();
            for (size_t i = 0; i < statements.size(); ++i)
                commands.push_back({statements[i].text, &encoded[i], statements[i].named, statements[i].arrived,
                                    statements[i].withNext});
            if (guard == Guard::Savepoint)
                commands.push_back({kRelease});
            results = sendTogether(conn, commands);
        }

        auto firstFailed = results.end();
        for (size_t i = 0; i < results.size() && firstFailed == results.end(); ++i) {
            const bool mayFail = i >= first && i - first < statements.size() && statements[i - first].mayFail;
            if (!mayFail && failed(results[i].get()))
                firstFailed = results.begin() + std::ptrdiff_t(i);
        }
        if (firstFailed == results.end()) {
            std::vector<Result> out;
            for (size_t i = 0; i < statements.size(); ++i)
                out.push_back(std::move(results[first + i]));
            return out;
        }
        failure = errorOf(conn, firstFailed->get());
        if (firstFailed != results.begin())
            undo(conn, guard); // the guard's own command failing leaves nothing to undo
        return std::nullopt;
    };

    // Known to need untyped strings: so at once. Should that fail, the whole
    // way below runs again, so that the complaint is the one it always was.
    if (hasStrings && untyped && untyped->contains(key))
        if (auto out = attempt(true))
            return std::move(*out);
    // Typed first; then, should the server find no operator or function for a
    // string, untyped. Should that fail as well, the typed complaint stands.
    if (auto out = attempt(false))
        return std::move(*out);
    if (!hasStrings || failure->Kind() != DbErrorKind::UndefinedFunction)
        throw *failure;
    const EDatabaseError typedFailure = *failure;
    if (auto out = attempt(true)) {
        if (untyped)
            untyped->add(key);
        return std::move(*out);
    }
    throw typedFailure;
}

bool needsUntypedStrings(const UntypedTexts &untyped, const QByteArray &text)
{
    return untyped.contains(keyOf({{text}}));
}

void learnUntypedStrings(UntypedTexts &untyped, const QByteArray &text) { untyped.add(keyOf({{text}})); }

Result exec(PGconn *conn, const QString &text, const std::vector<BoundValue> &values, UntypedTexts *untyped)
{
    requireConnection(conn);
    const Guard guard = PQtransactionStatus(conn) == PQTRANS_INTRANS ? Guard::Savepoint : Guard::None;
    return std::move(runGuarded(conn, {{text.toUtf8(), &values}}, guard, {}, untyped).front());
}

Result execAdapted(PGconn *conn, const OracleAdapter::AdaptedSql &sql, const std::vector<BoundValue> &values,
                   UntypedTexts *untyped)
{
    if (sql.statements.isEmpty())
        throw EDatabaseError(QStringLiteral("Comando SQL vazio"));
    requireConnection(conn);
    if (!sql.atomic || sql.statements.size() == 1) {
        Result last;
        for (const auto &s : sql.statements)
            last = exec(conn, s.text, values, untyped);
        return last;
    }

    const bool inTransaction = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    command(conn, inTransaction ? "SAVEPOINT pgdriver_block" : "BEGIN");
    ScopeExit undo([&] { Result(PQexec(conn, inTransaction ? "ROLLBACK TO SAVEPOINT pgdriver_block" : "ROLLBACK")); });
    Result last;
    for (const auto &s : sql.statements)
        last = exec(conn, s.text, values, untyped);
    command(conn, inTransaction ? "RELEASE SAVEPOINT pgdriver_block" : "COMMIT");
    undo.Dismiss();
    return last;
}

TFieldType fieldTypeOf(Oid type)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return TFieldType::ftFloat;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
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
    if (len < 10 || s[4] != '-' || s[7] != '-' || !digitsAt(s, len, 0, 4, year) || !digitsAt(s, len, 5, 2, month)
        || !digitsAt(s, len, 8, 2, day))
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

int textLength(const PGresult *res, int column)
{
    const Oid type = PQftype(res, column);
    const int modifier = PQfmod(res, column); // the length plus the header's 4 bytes
    return (type == kVarchar || type == kBpchar) && modifier > 4 ? modifier - 4 : 0;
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
