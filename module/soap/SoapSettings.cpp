/*
 * Fills a TSoapSettings from the compiled-in defaults table, then overrides entries from
 * AFERICAO_SOAP_-prefixed environment variables, normalising every value through SetValue.
 */
#include "SoapSettings.h"

#include <QtGlobal>

TSoapSettings TSoapSettings::Defaults()
{
    TSoapSettings settings;
    for (int n = 0; n < kSoapSettingCount; ++n)
        settings.SetValue(SoapSetting(n), QString::fromUtf8(kSoapSettingDefs[n].Default));
    return settings;
}

TSoapSettings TSoapSettings::FromEnvironment()
{
    TSoapSettings settings = Defaults();
    for (int n = 0; n < kSoapSettingCount; ++n) {
        // A value of only blanks counts as unset; a set value is trimmed before it replaces the
        // default.
        const QString value = qEnvironmentVariable(EnvironmentVariable(SoapSetting(n)).toLocal8Bit().constData());
        if (!value.trimmed().isEmpty())
            settings.SetValue(SoapSetting(n), value.trimmed());
    }
    return settings;
}

QString TSoapSettings::EnvironmentVariable(SoapSetting setting)
{
    return QStringLiteral("AFERICAO_SOAP_") + QString::fromUtf8(kSoapSettingDefs[int(setting)].Name);
}

void TSoapSettings::SetValue(SoapSetting setting, const QString &value)
{
    QString kept = value;
    while (kept.endsWith(QLatin1Char('/')))
        kept.chop(1);
    values_[std::size_t(setting)] = kept;
}
