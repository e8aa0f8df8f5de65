#pragma once

#include "Rotinas.h"
#include "TDateTime.h"

#include <functional>

class TForm;

// A clock: the local computer's, or the server's (SYSDATE); tests put others in.
using RelogioLocal = std::function<TDateTime()>;

// Shows a screen. Modal: only when the server's clock and the local one are at
// most three hours apart, and the form is destroyed afterwards in every case.
// Modeless: shown at once, and destroyed once the user closes it (a close that
// its handlers refuse keeps it); until then its owner keeps it.
void ExibeFormulario(TForm *Form, bool Modal, const RelogioLocal &relogio = DateTimeUtil::Now,
                     const RelogioLocal &relogioServidor = DataHoraServidor);
