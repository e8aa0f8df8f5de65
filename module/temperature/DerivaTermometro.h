#pragma once

#include <QVariant>

// A vehicle's own display is worth only its agreement with the reference
// thermometer: a reading whose two temperatures differ by more than the
// tolerance has drifted. The tolerance is a deployment setting,
// AFERICAO_TOLERANCIA_TERMOMETRO (degrees Celsius, default 2.0, "2,5" or
// "2.5"); a value that is no number from 0 on is refused with a message
// naming the setting.
double ToleranciaTermometro();

// |vehicle - thermometer|; null when either temperature is missing.
QVariant DiferencaTermometro(const QVariant &veiculo, const QVariant &termometro);

// The difference is above the tolerance (at it is still agreement).
bool Derivou(const QVariant &diferenca, double tolerancia);
