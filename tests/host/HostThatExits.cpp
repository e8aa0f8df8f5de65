// A host program that ends the way hosts end: it loads the module, hands over
// its connection, opens a modeless screen and then, as its arguments say, lets
// the module go (LibExit), unloads the library (dlclose), or neither, before
// its process exits. Used by the exports test; a crash is its failure.
#include "SessionRole.h"

#include <QApplication>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>

using Export = void (*)(std::intptr_t, std::intptr_t, std::intptr_t);

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2; // usage: HostThatExits <database> [libexit] [dlclose]
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char *keys[] = {"dbname", nullptr};
    const char *values[] = {argv[1], nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 0);
    void *module = dlopen(AFERICAO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (PQstatus(conn) != CONNECTION_OK || !module)
        return 3;
    OpenSessionRole(conn); // as the ERP does at login
    auto find = [module](const char *name) { return reinterpret_cast<Export>(dlsym(module, name)); };
    find("DBSync")(0, reinterpret_cast<std::intptr_t>(conn), 0);
    find("Ex_F_AfericaoTemperaturaVeicular")(0, 0, 0);
    QCoreApplication::processEvents();
    bool unload = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "libexit") == 0)
            find("LibExit")(0, 0, 0);
        unload = unload || std::strcmp(argv[i], "dlclose") == 0;
    }
    if (unload)
        dlclose(module);
    PQfinish(conn);
    return 0;
}
