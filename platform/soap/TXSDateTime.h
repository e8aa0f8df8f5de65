#pragma once

#include "TRemotableXS.h"

#include <QDateTime>

// An XML Schema dateTime. A value without an offset is local time and is written
// with the local offset, so the receiver never has to guess the time zone.
class TXSDateTime : public TRemotableXS {
public:
    TXSDateTime() = default;
    explicit TXSDateTime(const QDateTime &value) : value_(value) {}

    const QDateTime &AsDateTime() const { return value_; }
    void SetAsDateTime(const QDateTime &value) { value_ = value; }

    QString NativeToXS() const override;
    void XSToNative(const QString &text) override;

private:
    QDateTime value_;
};
