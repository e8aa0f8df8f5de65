#pragma once

#include "EDatabaseError.h"
#include "OracleAdapter.h"
#include "TFieldType.h"
#include "TextMemo.h"

#include <QVariant>
#include <libpq-fe.h>
#include <functional>
#include <memory>
#include <vector>

class PgNamedStatements;

// The thin layer between the datasets and libpq: sends statement texts with
// every value bound and typed, turns server errors into EDatabaseError and
// result cells into values of the field types. It keeps no state of its own:
// what belongs to a connection lives in its PgSession, which hands in its
// memory of untyped texts where a call takes one.
namespace PgDriver {

struct BoundValue {
    TFieldType type = TFieldType::ftUnknown;
    QVariant value; // null or invalid: SQL NULL; an empty string is NULL as well
};

struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The statement runs whose strings had to go untyped (see runGuarded).
using UntypedTexts = TextMemo<QByteArray>;

// One statement of a guarded run; `values` may be null for none. A statement
// that `mayFail` raises nothing: its result comes back failed, and the run
// goes on (one read along with others, whose reader runs it again alone).
// `untypedStrings`: its strings go untyped in every try. With `named`, it runs
// as a statement the connection keeps under a name (parsed in the same round
// trip when the connection does not hold it yet); otherwise unnamed.
// `arrived` is called with its result as soon as it is read, before the
// statements after it are: what came is in hand even when the connection is
// lost later in the run.
struct Statement {
    QByteArray text;
    const std::vector<BoundValue> *values = nullptr;
    bool mayFail = false;
    bool untypedStrings = false;
    PgNamedStatements *named = nullptr;
    const std::function<void(const PGresult *)> *arrived = nullptr;
    // Runs with the statements after it up to the next one that syncs, as one
    // unit: once one of them fails the server skips the rest (and a
    // transaction they began stays open, failed, until undone), and the
    // server holds every answer back until that sync.
    bool withNext = false;
};

// How a guarded run protects the session's transaction state.
enum class Guard {
    None,      // outside a transaction: each statement commits by itself
    Savepoint, // inside one: a failure undoes the statements alone, the transaction stays usable
    Begin,     // opens a transaction with the text `begin`, rolled back on failure, left open on success
};

// Sends the statements in one round trip under the guard and gives back each
// one's result, or raises the first failure. When the server finds no operator
// or function for a text argument (a code compared with a string, which Oracle
// converts implicitly), the statements are sent again with their strings
// untyped so that the server infers the types; should that fail as well, the
// first, typed, complaint is raised. Runs noted in `untyped` go untyped at
// once, and a run that had to is noted there; null: nothing is remembered.
std::vector<Result> runGuarded(PGconn *conn, const std::vector<Statement> &statements, Guard guard,
                               const QByteArray &begin = {}, UntypedTexts *untyped = nullptr);

// Whether `untyped` notes that a statement run alone goes with its strings
// untyped; a caller that finds it out by itself notes it there.
bool needsUntypedStrings(const UntypedTexts &untyped, const QByteArray &text);
void learnUntypedStrings(UntypedTexts &untyped, const QByteArray &text);

// Runs one statement; inside a transaction a failing statement is undone alone
// (a savepoint), as on Oracle.
Result exec(PGconn *conn, const QString &text, const std::vector<BoundValue> &values, UntypedTexts *untyped = nullptr);

// Runs every statement of an adapted text, the values being addressed by $n. A
// block that must be atomic runs in its own transaction, or under a savepoint when
// a transaction is already open. Returns the result of the last statement.
Result execAdapted(PGconn *conn, const OracleAdapter::AdaptedSql &sql, const std::vector<BoundValue> &values,
                   UntypedTexts *untyped = nullptr);

// Runs a command without values; raises its failure.
void command(PGconn *conn, const char *text);

bool failed(const PGresult *res);
void requireConnection(PGconn *conn);

TFieldType fieldTypeOf(Oid type);
QVariant cellValue(const PGresult *res, int row, int column, TFieldType type);

// Oracle returns unquoted names in capitals; PostgreSQL in small letters.
// A name without any capital is taken as unquoted and given back in capitals.
QString columnName(const PGresult *res, int column);

// How many characters a text column holds (varchar(n), char(n)); 0: no limit known.
int textLength(const PGresult *res, int column);

EDatabaseError errorOf(PGconn *conn, const PGresult *res);
[[noreturn]] void raiseError(PGconn *conn, const PGresult *res);

// What the user reads first of any failure on a lost connection. Outside a
// save nothing is lost with it (no transaction of the module's stays open
// between events); a save says for itself what became of it.
inline const QString kConnectionLost = QStringLiteral(
    "A conexão com o banco de dados foi perdida. O que já foi gravado continua gravado; "
    "tente de novo quando a conexão voltar.");

} // namespace PgDriver
