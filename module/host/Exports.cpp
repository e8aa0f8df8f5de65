// The three functions the host finds by name. Each takes three word-size
// arguments in the positions the host passes them; the ones marked unused are
// accepted and ignored.
#include "AfericaoModule.h"

#include <cstdint>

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

AFERICAO_EXPORT void LibExit(std::intptr_t, std::intptr_t, std::intptr_t)
{
    AfericaoModule::LibExit();
}

// Nothing may escape the loader: a failed start-up is reported by the exports.
__attribute__((constructor)) static void aoCarregar()
{
    try {
        AfericaoModule::Inicializa();
    } catch (...) {
    }
}
__attribute__((destructor)) static void aoDescarregar() { AfericaoModule::Descarrega(); }
