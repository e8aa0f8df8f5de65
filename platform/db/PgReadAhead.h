#pragma once

#include "PgDriver.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

class QObject;

// Reads a screen is about to open in this event, sent along with the next
// round trip the session makes on its connection anyway, so that their Opens
// cost none. Sound by construction:
// - an Open takes an answer only for the same text with the same values;
// - an answer stands only while nothing else went out on the connection since
//   it was read (other read-ahead answers taken, and the transaction's own
//   COMMIT, are no change);
// - every answer and every read still to send go at the end of the event (the
//   thread's event loop about to wait, an export returning) and on any error,
//   and then the query simply runs on its own at its Open, where its errors
//   appear as they always did. Nothing is held between host events.
class PgReadAhead {
public:
    // What an Open sends: a statement text, its values and, for a list read a
    // batch at a time, the rows of its first batch (0: read whole).
    struct Read {
        QByteArray text;
        std::vector<PgDriver::BoundValue> values;
        int firstBatch = 0;
    };
    // The rows read, and for a list's first batch the reading side's session
    // state after them; `inTransaction`: read inside a transaction that ends
    // after them (a full first batch read so cannot be carried on elsewhere).
    struct Answer {
        PgDriver::Result rows;
        PgDriver::Result state;
        int firstBatch = 0;
        bool inTransaction = false;
    };

    PgReadAhead();
    ~PgReadAhead();
    PgReadAhead(const PgReadAhead &) = delete;
    PgReadAhead &operator=(const PgReadAhead &) = delete;

    void ask(Read read);
    bool anyAsked() const { return !asked_.empty(); }
    std::vector<Read> takeAsked(); // what the next round trip carries

    void keep(Read read, Answer answer);
    // The answer of an Open of `text` with `values`, reading its first batch
    // of `firstBatch` rows (0: whole); nothing when none stands, and then the
    // same read asked and not sent yet is asked no more: the Open sends it.
    std::optional<Answer> take(const QByteArray &text, const std::vector<PgDriver::BoundValue> &values, int firstBatch);

    void sent();  // something else went out on the connection: the answers no longer stand
    void clear(); // the end of the event, an error: nothing is kept

private:
    void watchEventLoop();

    std::vector<Read> asked_;
    std::vector<std::pair<Read, Answer>> answers_;
    std::unique_ptr<QObject> watch_; // ties the end of the event to this object's life
};
