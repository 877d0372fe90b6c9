// The localisation table: loaded at every start and full reload before the first screen shows,
// then read by every text a screen puts up.
#include <benchmark/benchmark.h>

#include "data/localization.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace vh {
namespace {

// Reading, sprite-marker preparation and publication of the packed table, as the start-up does.
void BM_LoadPackedTable(benchmark::State& state) {
    ScopedPlatform scoped;
    LogCapture quiet;
    for (auto _ : state) {
        const Localization::LoadResult result = Localization::loadTable();
        if (!result.ok) state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(BM_LoadPackedTable)->Unit(benchmark::kMicrosecond);

// One lookup in mixed letter case, as screens pass keys built from design ids.
void BM_Localize(benchmark::State& state) {
    ScopedPlatform scoped;
    LogCapture quiet;
    if (!Localization::loadTable().ok) state.SkipWithError("no packed table");
    const std::vector<GDItem*>& rows = GDItem::items();
    if (rows.empty()) state.SkipWithError("empty table");
    std::vector<std::string> keys;
    for (const GDItem* r : rows) keys.push_back(r->id);
    keys.push_back("Absent.Key");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Localization::Localize(keys[i], "ru"));
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_Localize);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
