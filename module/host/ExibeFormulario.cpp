#include "ExibeFormulario.h"

#include "Rotinas.h"
#include "TForm.h"

#include <memory>

namespace {
constexpr double kTresHoras = 0.125; // in days
}

void ExibeFormulario(TForm *Form, bool Modal, const RelogioLocal &relogio, const RelogioLocal &relogioServidor)
{
    const TDateTime servidor = relogioServidor();
    const TDateTime local = relogio();
    if (!Modal) {
        // The host stays up all day: a screen the user closed must not wait for
        // the library's unload to go, or every opening would stay in memory.
        Form->setAttribute(Qt::WA_DeleteOnClose);
        Form->Show();
        return;
    }
    std::unique_ptr<TForm> destroiAoFim(Form);
    if (local < servidor - kTresHoras || local > servidor + kTresHoras) {
        Application()->MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    Form->ShowModal();
}
