#pragma once

#include "SoapSettingIds.h"

#include <QString>

#include <array>

// The namespace parts of the bindings that depend on the deployment: host parts
// of namespace URIs and the data-contract base. The list and the defaults live in
// defs/Settings.soapdef; README.md documents them.
class TSoapSettings {
public:
    static TSoapSettings Defaults();
    // AFERICAO_SOAP_<NAME> for each setting; unset or empty keeps the default.
    static TSoapSettings FromEnvironment();
    static QString EnvironmentVariable(SoapSetting setting);

    const QString &Value(SoapSetting setting) const { return values_[std::size_t(setting)]; }
    void SetValue(SoapSetting setting, const QString &value); // a trailing '/' is dropped

private:
    std::array<QString, kSoapSettingCount> values_;
};
