// What a player waits for when the game opens after a day away on a late-game level: the map
// screen's entry from the save (the level built from the record, the template, the camera and
// the map view with a view per building, the catch-up of a day in 20 s steps with the views' own
// catch-up, the closing step and the ground) up to its first frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "data/design_data.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/map_state.h"
#include "simulation/save/player_save.h"
#include "simulation/save/save_store.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

constexpr double kDay = 24 * 3600;

// The late-game level's save as the game writes it.
std::string lateGameSave() {
    ScopedPlatform scoped;
    test::SavedLevel level;
    test::LateGameFixture::boot(level);
    level.saveNow();
    return platform().files().readWhole(level.savePath()).value_or(std::string());
}

void BM_MapEntryAfterADayAway(benchmark::State& state) {
    const std::string text = lateGameSave();
    int buildings = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<test::ScreenHarness>();
        StaticDatabase::init();
        std::shared_ptr<PlayerSave> save = PlayerSave::FromJson(text, GGlobal::config, nullptr);
        if (save == nullptr) {
            state.SkipWithError("the late-game save does not read");
            return;
        }
        save->economic.lastTime =
            platform().clock().utcTicks() - static_cast<int64_t>(kDay) * kTicksPerSecond;
        state.ResumeTiming();

        MapState* map = h->enterMap(save);

        state.PauseTiming();
        if (map == nullptr || !map->lastCatchUp().has_value()) {
            state.SkipWithError("the map screen did not start");
            return;
        }
        steps = map->lastCatchUp()->steps;
        buildings =
            static_cast<int>(map->session().contexts().game().GetGroup(GameMatcher::Building()).count());
        h.reset();
        state.ResumeTiming();
    }
    state.counters["buildings"] = buildings;
    state.counters["catch_up_steps"] = steps;
}
BENCHMARK(BM_MapEntryAfterADayAway)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vh
BENCHMARK_MAIN();
