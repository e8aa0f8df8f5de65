#pragma once

#include "PgDriver.h"
#include "PgReadingConnection.h"

#include <QPointer>

// The rows of an open query, handed out a batch at a time: either read whole
// when the query opened (kept in the result), or read on from a cursor of the
// module's reading connection.
class PgRows {
public:
    explicit PgRows(PgDriver::Result all);
    PgRows(PgReadingConnection *reader, QByteArray cursor, PgDriver::Result first, int firstBatch);
    ~PgRows(); // closes the cursor
    PgRows(const PgRows &) = delete;
    PgRows &operator=(const PgRows &) = delete;

    // The columns, valid until the first call of next.
    const PGresult *columns() const { return current_.get(); }

    // Up to count more rows: rows [from, to) of result; from == to at the end.
    struct Slice {
        const PGresult *result = nullptr;
        int from = 0;
        int to = 0;
    };
    Slice next(int count);
    bool atEnd() const { return position_ >= PQntuples(current_.get()) && !more_; }

private:
    void closeCursor();

    PgDriver::Result current_;
    int position_ = 0;
    bool more_ = false; // rows left in the cursor
    QPointer<PgReadingConnection> reader_;
    QByteArray cursor_;
};
