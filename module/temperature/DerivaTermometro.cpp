#include "DerivaTermometro.h"

#include "AjusteNumerico.h"

#include <cmath>

double ToleranciaTermometro() { return AjusteNumerico("AFERICAO_TOLERANCIA_TERMOMETRO", 2.0); }

QVariant DiferencaTermometro(const QVariant &veiculo, const QVariant &termometro)
{
    if (veiculo.isNull() || termometro.isNull() || !veiculo.isValid() || !termometro.isValid())
        return {};
    // Temperatures are typed in tenths: rounded to thousandths, the difference of
    // two doubles never turns 2.0 into 2.0000001 (and so past the tolerance).
    return std::round(std::abs(veiculo.toDouble() - termometro.toDouble()) * 1000.0) / 1000.0;
}

bool Derivou(const QVariant &diferenca, double tolerancia)
{
    return diferenca.isValid() && !diferenca.isNull() && diferenca.toDouble() > tolerancia;
}
