// Opening a large result and reading its first screenful must not depend on the
// size of the result: rows come through a cursor in batches.
#include "TDatabase.h"
#include "TQuery.h"

#include <benchmark/benchmark.h>

namespace {

TDatabase &database()
{
    static TDatabase *db = [] {
        auto *d = new TDatabase;
        d->DatabaseName = QStringLiteral("Data_Base"); // connects from the PG* environment
        return d;
    }();
    return *db;
}

void readRows(benchmark::State &state, bool wholeResult)
{
    database();
    const int total = int(state.range(0));
    for (auto _ : state) {
        TQuery q;
        q.DatabaseName = QStringLiteral("Data_Base");
        q.SQL().Add(QStringLiteral("select g codigo, 'Equipamento ' || g descricao from generate_series(1, :n) g"));
        q.ParamByName(QStringLiteral("n")).SetAsFloat(total);
        q.Open();
        if (wholeResult) {
            q.Last();
        } else {
            for (int i = 0; i < 40 && !q.Eof(); ++i)
                q.Next();
        }
        benchmark::DoNotOptimize(q.Fields(0)->AsFloat());
        state.counters["rows_fetched"] = q.FetchedCount();
    }
}

void BM_OpenAndReadFirstScreen(benchmark::State &state) { readRows(state, false); }
void BM_OpenAndReadEverything(benchmark::State &state) { readRows(state, true); }

BENCHMARK(BM_OpenAndReadFirstScreen)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadEverything)->Arg(1000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
