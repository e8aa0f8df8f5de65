#pragma once

#include <QString>
#include <limits>

// A number from a deployment setting (an environment variable), read the way a
// Brazilian installer types it: "2,5" is two and a half, as is "2.5". Unset,
// the setting takes its default. Set to anything that is not a plain finite
// number within [minimo, maximo] (empty, "abc", "nan", "inf", "1e999", a value
// out of range), it is refused: the Exception names the setting and the value,
// so that a mistyped setting never turns silently into the default.
double AjusteNumerico(const char *nome, double padrao, double minimo = 0,
                      double maximo = std::numeric_limits<double>::max());
