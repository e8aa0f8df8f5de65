// The three functions the host finds by name. Each takes three word-size
// arguments in the positions the host passes them; the ones marked unused are
// accepted and ignored.
#include "AfericaoModule.h"

#include <cstdint>
#include <cstdlib>

#define AFERICAO_EXPORT extern "C" __attribute__((visibility("default")))

AFERICAO_EXPORT void DBSync(std::intptr_t /*ignored*/, std::intptr_t handle, std::intptr_t /*ignored*/)
{
    AfericaoModule::DBSync(handle);
}

AFERICAO_EXPORT void Ex_F_AfericaoTemperaturaVeicular(std::intptr_t /*ignored*/, std::intptr_t modal,
                                                      std::intptr_t /*unused*/)
{
    AfericaoModule::Ex_F_AfericaoTemperaturaVeicular((modal & 0xFF) != 0);
}

AFERICAO_EXPORT void LibExit(std::intptr_t, std::intptr_t, std::intptr_t) { AfericaoModule::LibExit(); }

static void aoDescarregar() { AfericaoModule::Descarrega(); }

// Nothing may escape the loader: a failed start-up is reported by the exports.
// The unload step is registered after start-up has made the objects it undoes,
// so it runs before their destructors both when the library is unloaded and
// when the process exits without unloading it (exit handlers run in reverse).
__attribute__((constructor)) static void aoCarregar()
{
    try {
        AfericaoModule::Inicializa();
    } catch (...) { // catches everything: nothing may escape the loader
    }
    std::atexit(aoDescarregar);
}
