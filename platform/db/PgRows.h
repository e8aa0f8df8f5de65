#pragma once

#include "KeysetQuery.h"
#include "PgDriver.h"

#include <functional>
#include <optional>
#include <vector>

// The rows of an open query, handed out a batch at a time: either read whole
// when the query opened (kept in the result), or read on a batch at a time by
// the query's keyset (see KeysetQuery): each later batch an independent
// statement that starts at the last key handed out.
//
// A later batch comes back with the rows of the last key that were handed
// out already (an order need not be unique); they are dropped by their whole
// content, so that no row is handed out twice and none is skipped. A row
// committed after the list opened may or may not come; one deleted before its
// batch does not.
class PgRows {
public:
    // Runs a later batch's statement with its values, wherever the session
    // has it served.
    using BatchReader =
        std::function<PgDriver::Result(const QByteArray &text, const std::vector<PgDriver::BoundValue> &values)>;

    explicit PgRows(PgDriver::Result all);
    PgRows(KeysetQuery query, std::vector<PgDriver::BoundValue> values, PgDriver::Result first, int firstBatch,
           BatchReader readBatch);
    PgRows(const PgRows &) = delete;
    PgRows &operator=(const PgRows &) = delete;

    // The columns, valid until the first call of next.
    const PGresult *columns() const { return current_.get(); }

    // Up to count more rows: the given rows of result; none at the end.
    struct Slice {
        const PGresult *result = nullptr;
        std::vector<int> rows;
    };
    Slice next(int count);
    bool atEnd() const { return position_ >= handOut_.size() && !more_; }

private:
    using Cells = std::vector<std::optional<QByteArray>>;
    Cells cellsOf(int row, const std::vector<int> *columns) const;
    void readOn(int count);
    void rememberLastKey();

    PgDriver::Result current_;
    std::vector<int> handOut_; // rows of current_ still to hand out, in order
    size_t position_ = 0;
    bool more_ = false;

    static constexpr int kLargestBatch = 6400;
    int batch_ = 0; // rows asked for by the last batch

    std::optional<KeysetQuery> query_;
    std::vector<PgDriver::BoundValue> values_;
    BatchReader readBatch_;
    Cells lastKey_;
    std::vector<Cells> lastKeyRows_; // the rows of the last key handed out, whole
};
