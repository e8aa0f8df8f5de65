#pragma once

#include <QByteArray>
#include <QString>
#include <libpq-fe.h>
#include <optional>
#include <vector>

// A list's query read a batch at a time, each batch an independent statement:
// the first is the query as written with a LIMIT, every later one starts at
// the last row read, on the query's own ORDER BY (keyset paging). No cursor
// and no snapshot outlive a batch, so any session, pooled backend or standby
// can serve the next one.
//
// What it needs: a final ORDER BY whose every term names a column of the
// result (by its name, its position, or a `t.col` that the select list shows
// as one column). A query without one (no ORDER BY, an expression, a LIMIT or
// a locking clause of its own) cannot be followed: `parse` says so, and the
// caller reads it whole.
//
// Ties: a later batch starts AT the last key, not after it, and the caller
// drops the rows of that key it already handed out (see PgRows). So an order
// that is not unique still loses and repeats nothing.
class KeysetQuery {
public:
    static std::optional<KeysetQuery> parse(const QString &text);

    // Ties each term to a column of the result; false when one cannot be tied
    // for certain (no such column, or two of that name).
    bool bindColumns(const PGresult *columns);
    const std::vector<int> &keyColumns() const { return keyColumns_; }

    QByteArray firstBatch(int limit) const;

    // The rows from `lastKey` on (the key's cells as text, null for SQL NULL),
    // in the query's order. The key's values are the parameters from
    // `firstParameter` on, one per non-null cell, in key order.
    QByteArray batchFrom(const std::vector<std::optional<QByteArray>> &lastKey, int firstParameter, int limit) const;

private:
    struct Term {
        QString name; // as the database compares it (unquoted in capitals)
        bool quoted = false;
        int position = 0; // ORDER BY n; 0 for a name
        bool descending = false;
        bool nullsFirst = false;
    };

    QString whole_; // the text without a trailing semicolon
    QString head_;  // the text before its final ORDER BY
    std::vector<Term> terms_;
    std::vector<int> keyColumns_;
    std::vector<QByteArray> keyNames_; // the bound columns, quoted
};
