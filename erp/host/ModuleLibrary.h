#pragma once

#include <QString>
#include <cstdint>

// The module library as the host sees it: loaded with dlopen, its three exports
// found by name.
class ModuleLibrary {
public:
    using Export = void (*)(std::intptr_t, std::intptr_t, std::intptr_t);

    explicit ModuleLibrary(const QString &path); // raises with a clear message
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    Export DBSync = nullptr;
    Export Ex_F_AfericaoTemperaturaVeicular = nullptr;
    Export LibExit = nullptr;

private:
    void *handle_ = nullptr;
};
