#pragma once

#include <QString>

// The server's SQLSTATE codes the data layer acts on, each a kind of its own;
// every other code is Other. The one place a code is read (EDatabaseError::Kind).
enum class DbErrorKind {
    Other,
    WritesInReadOnly,      // 25006: a statement that writes in a read-only transaction
    UndefinedFunction,     // 42883: no operator or function for the argument types
    UndefinedTable,        // 42P01: a relation the session cannot see (another's temporary table)
    DatatypeMismatch,      // 42804: a value of another type than asked (a routine's rows against its row type)
    InsufficientPrivilege, // 42501: a relation the login may not read
    ConflictWithRecovery,  // 40001: a standby cancelled a reading that conflicts with its replay
    ConnectionLost,        // 08006: the connection is gone (the driver's own code for it)
    StatementLost,         // 26000: no prepared statement of that name on the connection
    StatementTaken,        // 42P05: the connection holds a prepared statement of that name already
};

// What the driver reports a lost connection with (the server cannot say it).
inline const QString kConnectionFailure = QStringLiteral("08006");

DbErrorKind KindOfSqlState(const QString &sqlState);
