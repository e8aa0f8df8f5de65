// How long the SOAP bindings take to register at load and to leave at unload.
// Part of the module's load-time goal (load + DBSync + LibExit under 100 ms).
//   build/bench/soap/soap_registration_bench

#include "SoapBindings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>

namespace {

// One load's registrations followed by the unload that empties the registries.
void BM_RegisterAndUnregister(benchmark::State &state)
{
    for (auto _ : state) {
        RegisterSoapBindings();
        UnregisterSoapBindings();
    }
}
BENCHMARK(BM_RegisterAndUnregister)->Unit(benchmark::kMicrosecond);

// Registration alone, timed by hand so the unload is left out.
void BM_Register(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RegisterSoapBindings();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        UnregisterSoapBindings();
    }
}
BENCHMARK(BM_Register)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

// The first registration of a process also touches cold code and data: it is
// timed once before the repeated runs and printed beside them.
int main(int argc, char **argv)
{
    // Wall and processor time: on a busy machine the wall time mostly measures the others.
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    RegisterSoapBindings();
    const std::clock_t cpuStop = std::clock();
    const auto stop = std::chrono::steady_clock::now();
    UnregisterSoapBindings();
    std::printf("First registration in this process: %.1f us wall, %.1f us CPU\n",
                std::chrono::duration<double, std::micro>(stop - start).count(),
                1e6 * double(cpuStop - cpuStart) / CLOCKS_PER_SEC);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
