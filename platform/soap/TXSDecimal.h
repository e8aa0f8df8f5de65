#pragma once

#include "TRemotableXS.h"

// An XML Schema decimal kept as its exact digits: no binary rounding on the way
// between the caller and the wire.
class TXSDecimal : public TRemotableXS {
public:
    TXSDecimal() = default;
    explicit TXSDecimal(const QString &text) { XSToNative(text); }

    QString NativeToXS() const override { return text_; }
    void XSToNative(const QString &text) override;

    double AsDouble() const { return text_.toDouble(); }

private:
    QString text_ = QStringLiteral("0");
};
