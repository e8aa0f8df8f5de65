#pragma once

#include <cstdint>

// The module's life as the host drives it: start-up inside the load, the hand-over
// of the host's connection, the screen, and the release before unloading.
namespace AfericaoModule {

enum class Estado { Carregado, Conectado, Finalizado, Falhou };

void Inicializa(); // start-up, run while the library loads
void Descarrega(); // unit finalisations, run while the library unloads
Estado EstadoAtual();

void DBSync(std::intptr_t handle);
void Ex_F_AfericaoTemperaturaVeicular(bool Modal);
void LibExit();

} // namespace AfericaoModule
