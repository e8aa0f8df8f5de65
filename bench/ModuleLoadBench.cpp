// Loading the module (every unit initialisation, SOAP registrations included),
// handing it the connection and releasing it: one cycle per iteration.
#include "SessionRole.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <dlfcn.h>
#include <libpq-fe.h>

namespace {

using Export = void (*)(std::intptr_t, std::intptr_t, std::intptr_t);

void BM_LoadDBSyncLibExit(benchmark::State &state)
{
    PGconn *conn = PQconnectdb(""); // the PG* environment: eval "$(scripts/erp-db env)"
    if (PQstatus(conn) != CONNECTION_OK) {
        state.SkipWithError("no database connection");
        PQfinish(conn);
        return;
    }
    OpenSessionRole(conn); // as the ERP does at login
    for (auto _ : state) {
        void *module = dlopen(AFERICAO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            state.SkipWithError(dlerror());
            break;
        }
        auto dbSync = reinterpret_cast<Export>(dlsym(module, "DBSync"));
        auto libExit = reinterpret_cast<Export>(dlsym(module, "LibExit"));
        dbSync(0, reinterpret_cast<std::intptr_t>(conn), 0);
        libExit(0, 0, 0);
        dlclose(module);
    }
    PQfinish(conn);
}
BENCHMARK(BM_LoadDBSyncLibExit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the host's, created before the module loads
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
