#pragma once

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

// Runs a statement and then a second one without values (a cursor's declaration
// and its first fetch) in one round trip, both under the same rules as exec.
// Returns the second one's result.
Result execFollowedBy(PGconn *conn, const QString &text, const std::vector<BoundValue> &values,
                      const QString &next);

// Runs every statement of an adapted text, the values being addressed by $n. A
// block that must be atomic runs in its own transaction, or under a savepoint when
// a transaction is already open. Returns the result of the last statement.
Result execAdapted(PGconn *conn, const OracleAdapter::AdaptedSql &sql,
                   const std::vector<BoundValue> &values);

TFieldType fieldTypeOf(Oid type);
QVariant cellValue(const PGresult *res, int row, int column, TFieldType type);

// Oracle returns unquoted names in capitals; PostgreSQL in small letters.
// A name without any capital is taken as unquoted and given back in capitals.
QString columnName(const PGresult *res, int column);

[[noreturn]] void raiseError(PGconn *conn, const PGresult *res);

} // namespace PgDriver
