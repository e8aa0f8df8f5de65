#pragma once

#include "EDatabaseError.h"
#include "OracleAdapter.h"
#include "TFieldType.h"

#include <QVariant>
#include <libpq-fe.h>
#include <memory>
#include <vector>

// The thin layer between the datasets and libpq: sends statement texts with
// every value bound and typed, turns server errors into EDatabaseError and
// result cells into values of the field types.
namespace PgDriver {

struct BoundValue {
    TFieldType type = TFieldType::ftUnknown;
    QVariant value; // null or invalid: SQL NULL; an empty string is NULL as well
};

struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Runs one statement. Strings are sent as text; when the server finds no operator
// or function for a text argument (a code compared with a string, which Oracle
// converts implicitly), the statement is sent again with the strings untyped so
// that the server infers their type. Inside a transaction a failing statement is
// undone alone (a savepoint), as on Oracle, and the transaction stays usable.
Result exec(PGconn *conn, const QString &text, const std::vector<BoundValue> &values);

// Runs every statement of an adapted text, the values being addressed by $n. A
// block that must be atomic runs in its own transaction, or under a savepoint when
// a transaction is already open. Returns the result of the last statement.
Result execAdapted(PGconn *conn, const OracleAdapter::AdaptedSql &sql,
                   const std::vector<BoundValue> &values);

// Cursors for reading rows a batch at a time. Outside a transaction a cursor
// opens inside a transaction of the driver's own that stays open while it is
// read, so that the server computes only the rows asked for (a holdable cursor
// committed at once would be filled whole before its first rows could be read).
// Queries opened meanwhile join it under a savepoint; a query that writes runs
// on its own as before. The cursors are declared WITH HOLD: any other statement
// on the connection commits the reading transaction first, the server keeps the
// rows not read yet, and the cursors read on. An error of that commit is the
// cursors': their next fetch raises it. Closing the last one before that ends
// the transaction without keeping anything. Inside the session's transaction a
// cursor is declared under the same rules as exec.
Result openCursor(PGconn *conn, const QByteArray &name, const QString &query,
                  const std::vector<BoundValue> &values, int firstBatch);
Result fetchCursor(PGconn *conn, const QByteArray &name, int count);
void closeCursor(PGconn *conn, const QByteArray &name); // never raises

// Commits the driver's reading transaction on the connection, if one is open.
// Every command of the driver does it first; whoever speaks libpq directly on a
// connection the driver reads from does it before.
void settle(PGconn *conn);
// True while the connection's open transaction is only the driver's reading one.
bool readingOnly(PGconn *conn);
// Drops what the driver remembers of a connection about to be finished or let go.
void forget(PGconn *conn);

TFieldType fieldTypeOf(Oid type);
QVariant cellValue(const PGresult *res, int row, int column, TFieldType type);

// Oracle returns unquoted names in capitals; PostgreSQL in small letters.
// A name without any capital is taken as unquoted and given back in capitals.
QString columnName(const PGresult *res, int column);

EDatabaseError errorOf(PGconn *conn, const PGresult *res);
[[noreturn]] void raiseError(PGconn *conn, const PGresult *res);

} // namespace PgDriver
