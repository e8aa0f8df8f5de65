#include "DerivaTermometro.h"

#include <cmath>

double ToleranciaTermometro()
{
    bool ok = false;
    const double valor = qEnvironmentVariable("AFERICAO_TOLERANCIA_TERMOMETRO").toDouble(&ok);
    return ok && valor >= 0 ? valor : 2.0;
}

QVariant DiferencaTermometro(const QVariant &veiculo, const QVariant &termometro)
{
    if (veiculo.isNull() || termometro.isNull() || !veiculo.isValid() || !termometro.isValid())
        return {};
    // Tenths of a degree, as typed: the subtraction of two doubles must not turn 2.0 into 2.0000001.
    return std::round(std::abs(veiculo.toDouble() - termometro.toDouble()) * 1000.0) / 1000.0;
}

bool Derivou(const QVariant &diferenca, double tolerancia)
{
    return diferenca.isValid() && !diferenca.isNull() && diferenca.toDouble() > tolerancia;
}
