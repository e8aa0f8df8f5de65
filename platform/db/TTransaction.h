#pragma once

#include "TDatabase.h"

// A transaction of the database's connection as an object: it starts with
// the object and is rolled back when the object goes without Commit having
// been called (a step that threw on the way), so that no caller writes
// catch (...) { Rollback(); throw; }. A rollback that fails on the way out
// is not raised over the failure that led there; a connection lost meanwhile
// has ended the transaction already.
class TTransaction {
public:
    explicit TTransaction(TDatabase &db) : db_(db) { db_.StartTransaction(); }
    ~TTransaction()
    {
        if (open_ && db_.InTransaction() && !db_.ConnectionLost()) {
            try {
                db_.Rollback();
            } catch (...) {
                // the failure that led here stands
            }
        }
    }
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    void Commit()
    {
        open_ = false; // a commit that fails leaves nothing to roll back
        db_.Commit();
    }

private:
    TDatabase &db_;
    bool open_ = true;
};
