/*
 * Maps a SQLSTATE code to the DbErrorKind the data layer acts on, by a linear search over a fixed
 * table; any code not in it gives Other.
 */
#include "SqlState.h"

DbErrorKind KindOfSqlState(const QString &sqlState)
{
    static const struct {
        const char *code;
        DbErrorKind kind;
    } kinds[] = {
        {"25006", DbErrorKind::WritesInReadOnly},     {"42883", DbErrorKind::UndefinedFunction},
        {"42P01", DbErrorKind::UndefinedTable},       {"42501", DbErrorKind::InsufficientPrivilege},
        {"40001", DbErrorKind::ConflictWithRecovery}, {"08006", DbErrorKind::ConnectionLost},
        {"26000", DbErrorKind::StatementLost},        {"42P05", DbErrorKind::StatementTaken},
        {"42804", DbErrorKind::DatatypeMismatch},
    };
    // The comparison is exact and case-sensitive, so 42p01 does not match 42P01.
    for (const auto &k : kinds)
        if (sqlState == QLatin1String(k.code))
            return k.kind;
    return DbErrorKind::Other;
}
