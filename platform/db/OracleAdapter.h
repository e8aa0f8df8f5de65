#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Rewrites the module's Oracle SQL into PostgreSQL text for the stand-in ERP
// database. Works on tokens: string literals, quoted identifiers and comments
// are copied untouched, and anything not in the documented list of rewrites
// passes through as written.
//
// Parameters: every `:name` outside literals and comments becomes `$n`, where n
// is the 1-based position of the name in `paramNames` (names compare without
// regard to case; one position serves every occurrence). `::` outside literals
// and comments stands for one plain colon.
namespace OracleAdapter {

struct Statement {
    QString text;     // PostgreSQL text; $n refers to AdaptedSql::paramNames / secrets
    bool returnsRows; // SELECT / WITH / VALUES: read a batch at a time
};

struct AdaptedSql {
    QVector<Statement> statements; // one, or several for a BEGIN ... END; block
    QStringList paramNames;        // $1..$k, names as first written
    // Values cut out of the text that must travel only as bound parameters
    // ($k+1 ...), never be echoed: the password of SET ROLE ... IDENTIFIED BY.
    QStringList secrets;
    bool atomic = false; // several statements that must succeed or fail together
};

// Distinct parameter names in order of first occurrence, as the query's
// parameter list shows them. `carriesSecret`, when given, tells whether the
// text holds a value that must never be kept (a SET ROLE's password).
QStringList paramNames(const QString &oracleSql, bool *carriesSecret = nullptr);

// The PostgreSQL statements for one Oracle text; the rewrites it makes are
// listed at the top of OracleAdapter.cpp. `roleGate` names the server routine
// that opens a role by its password, for SET ROLE ... IDENTIFIED BY (the
// deployment's; see TDatabase::RoleGate). Throws EDatabaseError for a
// SET ROLE ... IDENTIFIED BY it cannot take apart or has no routine for (the
// message never holds the password); anything else it does not understand
// passes through unchanged.
AdaptedSql adapt(const QString &oracleSql, const QString &roleGate = {});

} // namespace OracleAdapter
