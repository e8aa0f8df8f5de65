#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Every registry call that succeeds is reported, in call order, to one observer:
// the registry operation's name and its arguments as text (type names as bound,
// flags as numbers). Support tools list a load's registrations through it.
struct TSoapRegistration {
    QString Operation;
    QStringList Arguments;
};

using TSoapRegistrationObserver = std::function<void(const TSoapRegistration &)>;

// Installs the observer (an empty one switches reporting off); returns the previous one.
TSoapRegistrationObserver SetSoapRegistrationObserver(TSoapRegistrationObserver observer);

// Whether an observer listens: registries format the arguments only then.
bool SoapRegistrationObserved();
void NotifySoapRegistration(const QString &operation, const QStringList &arguments);
