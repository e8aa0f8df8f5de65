/*
 * Keeps the single registration observer in a function-local static. SetSoapRegistrationObserver
 * swaps it and returns the old one, and NotifySoapRegistration does nothing while it is empty.
 */
#include "SoapRegistrationObserver.h"

namespace {

TSoapRegistrationObserver &observer()
{
    static TSoapRegistrationObserver current;
    return current;
}

} // namespace

TSoapRegistrationObserver SetSoapRegistrationObserver(TSoapRegistrationObserver observer_)
{
    TSoapRegistrationObserver previous = std::move(observer());
    observer() = std::move(observer_);
    return previous;
}

bool SoapRegistrationObserved() { return bool(observer()); }

void NotifySoapRegistration(const QString &operation, const QStringList &arguments)
{
    if (observer())
        observer()({operation, arguments});
}
