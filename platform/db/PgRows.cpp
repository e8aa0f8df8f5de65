#include "PgRows.h"

#include "ScopeExit.h"

#include <algorithm>
#include <numeric>

PgRows::PgRows(PgDriver::Result all) : current_(std::move(all))
{
    handOut_.resize(size_t(PQntuples(current_.get())));
    std::iota(handOut_.begin(), handOut_.end(), 0);
}

PgRows::PgRows(KeysetQuery query, std::vector<PgDriver::BoundValue> values, PgDriver::Result first, int firstBatch,
               BatchReader readBatch)
    : PgRows(std::move(first))
{
    more_ = PQntuples(current_.get()) >= firstBatch;
    batch_ = firstBatch;
    query_ = std::move(query);
    values_ = std::move(values);
    readBatch_ = std::move(readBatch);
    rememberLastKey();
}

PgRows::Cells PgRows::cellsOf(int row, const std::vector<int> *columns) const
{
    Cells cells;
    auto add = [&](int c) {
        cells.push_back(PQgetisnull(current_.get(), row, c)
                            ? std::nullopt
                            : std::optional<QByteArray>(
                                QByteArray(PQgetvalue(current_.get(), row, c), PQgetlength(current_.get(), row, c))));
    };
    if (columns) {
        for (int c : *columns)
            add(c);
    } else {
        for (int c = 0; c < PQnfields(current_.get()); ++c)
            add(c);
    }
    return cells;
}

void PgRows::rememberLastKey()
{
    if (handOut_.empty())
        return;
    const Cells key = cellsOf(handOut_.back(), &query_->keyColumns());
    if (key != lastKey_)
        lastKeyRows_.clear();
    lastKey_ = key;
    // The rows of that key at the end of what is handed out (all of them,
    // when the key did not change).
    std::vector<Cells> tail;
    for (auto r = handOut_.rbegin(); r != handOut_.rend() && cellsOf(*r, &query_->keyColumns()) == key; ++r)
        tail.push_back(cellsOf(*r, nullptr));
    lastKeyRows_.insert(lastKeyRows_.end(), tail.rbegin(), tail.rend());
}

void PgRows::readOn(int count)
{
    // Each batch twice the last, up to a bound: a list read to its end (a
    // count, the last row) costs a few statements, not one per screenful,
    // which matters for an order no index gives, where each batch sorts the
    // whole result again. Enough rows for a whole batch after dropping those
    // handed out already.
    batch_ = std::min(std::max(batch_ * 2, count), kLargestBatch);
    const int limit = batch_ + int(lastKeyRows_.size());
    std::vector<PgDriver::BoundValue> values = values_;
    for (const auto &cell : lastKey_)
        if (cell)
            values.push_back({TFieldType::ftUnknown, QString::fromUtf8(*cell)});
    const QByteArray text = query_->batchFrom(lastKey_, int(values_.size()) + 1, limit);
    current_ = readBatch_(text, values);
    const int rows = PQntuples(current_.get());
    more_ = rows >= limit;

    std::vector<Cells> handedOut = lastKeyRows_;
    handOut_.clear();
    position_ = 0;
    for (int r = 0; r < rows; ++r) {
        if (!handedOut.empty() && cellsOf(r, &query_->keyColumns()) == lastKey_) {
            const auto seen = std::find(handedOut.begin(), handedOut.end(), cellsOf(r, nullptr));
            if (seen != handedOut.end()) {
                handedOut.erase(seen);
                continue;
            }
        }
        handOut_.push_back(r);
    }
    rememberLastKey();
}

PgRows::Slice PgRows::next(int count)
{
    if (position_ >= handOut_.size() && more_) {
        ScopeExit endHere([this] { // the list ends where it could not be read on
            more_ = false;
            handOut_.clear();
            position_ = 0;
        });
        readOn(count);
        endHere.Dismiss();
    }
    Slice slice{current_.get(), {}};
    const size_t to = std::min(handOut_.size(), position_ + size_t(count));
    slice.rows.assign(handOut_.begin() + std::ptrdiff_t(position_), handOut_.begin() + std::ptrdiff_t(to));
    position_ = to;
    return slice;
}
