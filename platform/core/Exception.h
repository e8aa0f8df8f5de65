#pragma once

#include <QString>
#include <stdexcept>

// Base of every exception the module raises; carries a user-readable message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &Message() const { return message_; }

private:
    QString message_;
};

// The silent abort: a handler that already told the user what is wrong stops with it,
// and no error dialog ever shows it.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }
