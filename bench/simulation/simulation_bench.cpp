// Steps per second on a late-game level of 300 buildings, with and without a statistics sync in
// every step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "simulation/time_utils.h"
#include "support/level_harness.h"

namespace {

using vh::Point;
using vh::test::LevelHarness;

void place(LevelHarness& h, const char* id, Point p) {
    if (h.build(id, p, 1000000, 1000000) == nullptr) throw std::runtime_error(std::string("refused ") + id);
}

// 30 ore converters with three ships each, 10 more ships, 80 miners, 30 offices, 30 batteries and
// 30 labs: 300 buildings on a 40 × 12 station.
std::unique_ptr<LevelHarness> lateGameLevel() {
    LevelHarness::Options options;
    options.width = 40;
    options.height = 12;
    auto h = std::make_unique<LevelHarness>(options);
    for (int b = 0; b < 30; ++b) {
        const int x = (b % 10) * 4;
        const int y = (b / 10) * 2;
        place(*h, "OreConverter1", Point(x + 1, y));
        place(*h, "Ship1", Point(x, y));
        place(*h, "Ship1", Point(x + 2, y));
        place(*h, "Ship2", Point(x + 1, y + 1));
    }
    const struct {
        const char* id;
        int count;
    } rest[] = {{"Ship1", 10},   {"Energy1", 40},  {"Energy2", 40},
                {"Office1", 30}, {"Battery1", 30}, {"Research1", 30}};
    int cell = 0;
    for (const auto& kind : rest) {
        for (int i = 0; i < kind.count; ++i, ++cell) place(*h, kind.id, Point(cell % 40, 6 + cell / 40));
    }
    h->economic.setNeedSyncStats();
    h->step();
    return h;
}

void BM_Step(benchmark::State& state) {
    auto h = lateGameLevel();
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        if (sync) h->economic.setNeedSyncStats();
        h->logic.TickInternal();
    }
    benchmark::DoNotOptimize(h->money());
    // Not a timing: a step must leave no entity behind (events, commands), however many run.
    const size_t before =
        h->contexts.game().count() + h->contexts.other().count() + h->contexts.input().count();
    for (int i = 0; i < 10000; ++i) h->logic.TickInternal();
    const size_t after =
        h->contexts.game().count() + h->contexts.other().count() + h->contexts.input().count();
    state.counters["entities_left_per_10k_steps"] = static_cast<double>(after) - static_cast<double>(before);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(sync ? "sync every step" : "no sync");
}
BENCHMARK(BM_Step)->Arg(0)->Arg(1);

// The worst offline catch-up: 20 days in steps of 120 s, every step forced.
void BM_CatchUp20Days(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto h = lateGameLevel();
        state.ResumeTiming();
        vh::TimeUtils::DELTA_TIME = 120;
        for (int i = 0; i < 14400; ++i) h->logic.ForcedTick();
        vh::TimeUtils::DELTA_TIME = vh::TimeUtils::DELTA_TIME_DEFAULT;
        h->logic.ForcedTick();
        benchmark::DoNotOptimize(h->money());
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CatchUp20Days)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
