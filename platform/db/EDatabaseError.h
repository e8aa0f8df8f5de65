#pragma once

#include "Exception.h"
#include "SqlState.h"

// A failure reported by the database server or by the data-access layer. The
// message is the server's own text; the statement text is never part of it.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const QString &message, const QString &sqlState = {})
        : Exception(message), sqlState_(sqlState)
    {
    }
    const QString &SqlState() const { return sqlState_; }
    DbErrorKind Kind() const { return KindOfSqlState(sqlState_); }

private:
    QString sqlState_;
};
