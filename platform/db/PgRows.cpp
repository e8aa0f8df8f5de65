#include "PgRows.h"

#include <algorithm>

PgRows::PgRows(PgDriver::Result all) : current_(std::move(all)) {}

PgRows::PgRows(PgReadingConnection *reader, QByteArray cursor, PgDriver::Result first, int firstBatch)
    : current_(std::move(first)), reader_(reader), cursor_(std::move(cursor))
{
    more_ = PQntuples(current_.get()) >= firstBatch;
    if (!more_)
        closeCursor(); // nothing more to come: free it now
}

PgRows::~PgRows()
{
    closeCursor();
}

void PgRows::closeCursor()
{
    if (reader_ && !cursor_.isEmpty())
        reader_->close(cursor_);
    cursor_.clear();
    more_ = false;
}

PgRows::Slice PgRows::next(int count)
{
    if (position_ >= PQntuples(current_.get()) && more_) {
        if (!reader_)
            throw EDatabaseError(QStringLiteral("Banco de dados não conectado"));
        try {
            current_ = reader_->fetch(cursor_, count);
        } catch (...) {
            cursor_.clear(); // the reading connection has closed or lost it
            more_ = false;
            throw;
        }
        position_ = 0;
        if (PQntuples(current_.get()) < count)
            closeCursor();
    }
    const int from = position_;
    position_ = std::min(PQntuples(current_.get()), from + count);
    return {current_.get(), from, position_};
}
