/*
 * Loads a shared library with every symbol resolved at load time, then looks up its three exports
 * by name as function pointers; the constructor throws if any of them is absent.
 */
#include "ModuleLibrary.h"

#include <dlfcn.h>
#include <stdexcept>

ModuleLibrary::ModuleLibrary(const QString &path)
{
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw std::runtime_error("não foi possível carregar o módulo " + path.toStdString() + ": " + dlerror());
    auto find = [this, &path](const char *name) {
        dlerror();
        void *symbol = dlsym(handle_, name);
        if (!symbol) {
            // The destructor does not run when a constructor throws, so the handle is closed here.
            dlclose(handle_);
            handle_ = nullptr;
            throw std::runtime_error("o módulo " + path.toStdString() + " não exporta " + name);
        }
        return reinterpret_cast<Export>(symbol);
    };
    DBSync = find("DBSync");
    Ex_F_AfericaoTemperaturaVeicular = find("Ex_F_AfericaoTemperaturaVeicular");
    LibExit = find("LibExit");
}

ModuleLibrary::~ModuleLibrary()
{
    if (handle_)
        dlclose(handle_);
}
