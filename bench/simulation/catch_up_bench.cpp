// The steps and the offline catch-ups a player waits for, on the late-game level: one step with
// and without a statistics sync, and the catch-ups of 20 days, 1 day and 16 minutes, each from
// the level as booted. Counter "allocs" is heap allocations per step (operator new is counted).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/clock.h"
#include "simulation/offline_catch_up.h"
#include "simulation/time_utils.h"
#include "support/allocation_count.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"

namespace vh {
namespace {

// Allocations per step over the timed loop of a benchmark.
class AllocationCount {
  public:
    AllocationCount() : start_(vh::bench::allocationCount()) {}
    void report(benchmark::State& state, double steps) const {
        const double n = static_cast<double>(vh::bench::allocationCount() - start_);
        state.counters["allocs"] = steps > 0 ? n / steps : 0.0;
    }

  private:
    long long start_;
};

struct LateGame {
    test::SavedLevel level;
    int buildings = 0;
    LateGame() {
        buildings = test::LateGameFixture::boot(level);
        level.log().clear();
    }
};

LateGame& lateGame() {
    static LateGame game;
    return game;
}

void BM_Step(benchmark::State& state) {
    LateGame& g = lateGame();
    MapLogic& logic = g.level.logic();
    const bool sync = state.range(0) != 0;
    TimeUtils::DELTA_TIME = 120;
    const AllocationCount allocations;
    for (auto _ : state) {
        if (sync) logic.services().economic.setNeedSyncStats();
        logic.ForcedTick();
    }
    allocations.report(state, static_cast<double>(state.iterations()));
    TimeUtils::DELTA_TIME = TimeUtils::DELTA_TIME_DEFAULT;
    state.counters["buildings"] = g.buildings;
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    g.level.log().clear();
}
BENCHMARK(BM_Step)->Arg(0)->Arg(1)->ArgName("sync");

void BM_CatchUp(benchmark::State& state) {
    LateGame& g = lateGame();
    MapLogic& logic = g.level.logic();
    const double away = static_cast<double>(state.range(0));
    int steps = 0;
    long long allSteps = 0;
    long long allocs = 0;
    for (auto _ : state) {
        // Every catch-up from the same colony: one that goes on from the last would time a map
        // grown over with the weeds of every earlier absence.
        state.PauseTiming();
        test::LateGameFixture::boot(g.level);
        g.level.log().clear();
        state.ResumeTiming();
        const int64_t now = g.level.utcClock().utcTicks();
        logic.getEconomicContext().ReplaceLastWorldTime(
            UtcTime(now - static_cast<int64_t>(away * static_cast<double>(kTicksPerSecond))));
        const long long before = vh::bench::allocationCount();
        steps = OfflineCatchUp::resumeGame(logic, true).steps;
        allocs += vh::bench::allocationCount() - before;
        allSteps += steps;
        g.level.log().clear();
    }
    state.counters["steps"] = steps;
    // Includes the catch-up's own log lines and the closing step's statistics sync.
    state.counters["allocs/step"] =
        allSteps > 0 ? static_cast<double>(allocs) / static_cast<double>(allSteps) : 0;
}
BENCHMARK(BM_CatchUp)
    ->Arg(20 * 24 * 3600)
    ->Arg(24 * 3600)
    ->Arg(16 * 60)
    ->ArgName("away_s")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
