#pragma once

#include <QApplication>
#include <QCursor>

enum class TCursor { crHourGlass, crSQLWait };

// Shows a busy cursor for as long as it lives; the previous cursor comes back on
// every way out, exceptions included.
class TScreenCursor {
public:
    explicit TScreenCursor(TCursor cursor = TCursor::crHourGlass)
    {
        QApplication::setOverrideCursor(cursor == TCursor::crSQLWait ? Qt::BusyCursor : Qt::WaitCursor);
    }
    ~TScreenCursor() { QApplication::restoreOverrideCursor(); }
    TScreenCursor(const TScreenCursor &) = delete;
    TScreenCursor &operator=(const TScreenCursor &) = delete;
};
