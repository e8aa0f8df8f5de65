#pragma once

#include <QString>

// Base of the run-time's scalar objects (decimal, date-time): owned by the data
// object that holds them and converted to and from their XML Schema lexical form.
class TRemotableXS {
public:
    TRemotableXS() = default;
    TRemotableXS(const TRemotableXS &) = default;
    TRemotableXS &operator=(const TRemotableXS &) = default;
    virtual ~TRemotableXS() = default;

    virtual QString NativeToXS() const = 0;
    virtual void XSToNative(const QString &text) = 0; // raises ESOAPConvertError on a malformed text
};
