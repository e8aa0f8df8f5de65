#include "PgReadAhead.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QThread>
#include <algorithm>

namespace {

bool isNull(const PgDriver::BoundValue &v)
{
    // As the driver sends it: an empty string is NULL as well.
    return v.value.isNull() || !v.value.isValid()
           || (v.value.typeId() == QMetaType::QString && v.value.toString().isEmpty());
}

bool sameValues(const std::vector<PgDriver::BoundValue> &a, const std::vector<PgDriver::BoundValue> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || isNull(a[i]) != isNull(b[i]))
            return false;
        if (!isNull(a[i]) && (a[i].value.typeId() != b[i].value.typeId() || a[i].value != b[i].value))
            return false;
    }
    return true;
}

// Whether an answer gives an Open reading `firstBatch` rows (0: whole) what it
// would have read itself.
bool serves(const PgReadAhead::Answer &answer, int firstBatch)
{
    if (answer.firstBatch == 0 || PQntuples(answer.rows.get()) < answer.firstBatch)
        return true; // every row
    // A full first batch: the list goes on from it, which only a batch of the
    // same size read in a transaction of its own can carry.
    return firstBatch == answer.firstBatch && !answer.inTransaction;
}

} // namespace

PgReadAhead::PgReadAhead() = default;
PgReadAhead::~PgReadAhead() = default;

void PgReadAhead::watchEventLoop()
{
    if (watch_)
        return;
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (!loop)
        return; // no event loop: only what is sent ends the answers
    watch_ = std::make_unique<QObject>();
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, watch_.get(), [this] { clear(); });
}

void PgReadAhead::ask(Read read)
{
    watchEventLoop();
    for (const Read &r : asked_)
        if (r.text == read.text && r.firstBatch == read.firstBatch && sameValues(r.values, read.values))
            return;
    asked_.push_back(std::move(read));
}

std::vector<PgReadAhead::Read> PgReadAhead::takeAsked() { return std::exchange(asked_, {}); }

void PgReadAhead::keep(Read read, Answer answer)
{
    watchEventLoop();
    answers_.emplace_back(std::move(read), std::move(answer));
}

std::optional<PgReadAhead::Answer> PgReadAhead::take(const QByteArray &text,
                                                     const std::vector<PgDriver::BoundValue> &values, int firstBatch)
{
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (it->first.text != text || !sameValues(it->first.values, values) || !serves(it->second, firstBatch))
            continue;
        Answer answer = std::move(it->second);
        answers_.erase(it);
        return answer;
    }
    // Not read yet: the Open reads it itself, so it no longer rides along.
    asked_.erase(std::remove_if(asked_.begin(), asked_.end(),
                                [&](const Read &r) { return r.text == text && sameValues(r.values, values); }),
                 asked_.end());
    return std::nullopt;
}

void PgReadAhead::sent() { answers_.clear(); }

void PgReadAhead::clear()
{
    asked_.clear();
    answers_.clear();
}
