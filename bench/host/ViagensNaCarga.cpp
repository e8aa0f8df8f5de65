#include "ViagensNaCarga.h"

#include "WireProxy.h"

ViagensNaCarga::ViagensNaCarga() : proxy_(WireProxy::InFrontOfEnvironment(pasta_.path().toStdString(), 7151))
{
    proxy_->Start(); // the default settle: a pipeline sent a flush at a time is one round trip
}

ViagensNaCarga::~ViagensNaCarga() = default;

QProcessEnvironment ViagensNaCarga::Ambiente(const QByteArray &base) const
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PGHOST"), QString::fromStdString(proxy_->Directory()));
    ambiente.insert(QStringLiteral("PGPORT"), QString::number(proxy_->Port()));
    const QString leitura = ambiente.value(QStringLiteral("AFERICAO_LEITURA_CONNINFO"));
    if (!leitura.isEmpty()) // of two settings of a keyword libpq takes the last
        ambiente.insert(QStringLiteral("AFERICAO_LEITURA_CONNINFO"),
                        QStringLiteral("%1 dbname=%2 %3")
                            .arg(leitura, QString::fromLatin1(base), QString::fromStdString(proxy_->ConnInfo())));
    return ambiente;
}

void ViagensNaCarga::Comeca() { proxy_->Reset(); }

ViagensNaCarga::Medida ViagensNaCarga::PorSalva(int salvas) const
{
    const WireProxy::Connection total = proxy_->Total();
    const double n = salvas > 0 ? salvas : 1;
    return {total.roundTrips / n, double(total.serverTime.count()) / 1000.0 / n};
}
