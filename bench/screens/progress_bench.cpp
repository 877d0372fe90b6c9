// The tap-to-picture time of the welcome-back dialog, the world map and the level info over a booted
// level: the push, the first frame and, for the dialog, the fixed step that writes its texts. The
// world map's first opening binds its points, the level info's makes its rows and icons; later
// ones only refresh them. The budget is one frame, 16 ms. Last, the level-completed panel over the
// level info of a completed level: from the finger leaving the next-level button to the end of
// the frame that shows the panel (once per level: the next level follows it).
#include <benchmark/benchmark.h>

#include "ecs/scene_link.h"
#include "screens/level_info.h"
#include "screens/resume_game.h"
#include "screens/states.h"
#include "screens/world_map.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"
#include "support/screen_opening.h"

namespace vh {
namespace {

class BenchMapState : public GameState<> {};

struct Screens {
    test::ScreenHarness h;
    ScopedPlatform levelPlatform;
    test::SavedLevel level;

    explicit Screens(bool withWorld = true) {
        level.bootNewGame();
        h.addUI<ResumeGameUI>("ResumeGameUI");
        if (withWorld) h.addUI<WorldUI>("WorldUI");
        h.addUI<LevelInfoUI>("LevelInfoUI");
        States::Instance().AddState(std::make_unique<BenchMapState>());
        States::Instance().StartFrom("BenchMapState");
        EconomicContext& e = level.contexts().economic();
        e.ReplaceLastStats(EngNotation::zero, EngNotation::zero, 7200, true, false, false);
        h.frame();
    }
    ~Screens() {
        States::reset();
        ecs::SceneLinks::shared().UnlinkAll();
    }
};

template <class State>
void openAndClose(benchmark::State& state) {
    Screens s;
    for (auto _ : state) {
        States::Instance().Push(States::State<State>());
        s.h.frame();
        state.PauseTiming();
        States::Pop();
        s.h.frame();
        state.ResumeTiming();
    }
}

void BM_OpenWelcomeBack(benchmark::State& state) {
    openAndClose<ResumeGameState>(state);
}
BENCHMARK(BM_OpenWelcomeBack)->Unit(benchmark::kMillisecond);

void BM_OpenWorldMap(benchmark::State& state) {
    openAndClose<WorldState>(state);
}
BENCHMARK(BM_OpenWorldMap)->Unit(benchmark::kMillisecond);

void BM_OpenWorldMapFirstTime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Screens s;
            state.ResumeTiming();
            States::Instance().Push(States::State<WorldState>());
            s.h.frame();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWorldMapFirstTime)->Unit(benchmark::kMillisecond);

void BM_OpenLevelInfo(benchmark::State& state) {
    openAndClose<LevelInfoState>(state);
}
BENCHMARK(BM_OpenLevelInfo)->Unit(benchmark::kMillisecond);

// The first opening, after the map has been up for the given frames: the screen sets itself up in
// the first frame of a running level and rasterises its art a little in each frame after, so an opening
// a second after the map came up draws at once; one in the map's first frame pays for the art.
void BM_OpenLevelInfoFirstTime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Screens s;
            for (int64_t i = 0; i < state.range(0); ++i) s.h.frame();
            state.ResumeTiming();
            States::Instance().Push(States::State<LevelInfoState>());
            s.h.frame();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLevelInfoFirstTime)->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond);

// Making the world map's screen, which the main scene does while the game starts: its art is
// rasterised here, so the first opening has none left to do.
void BM_MakeWorldScreen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Screens s(false);
            state.ResumeTiming();
            s.h.addUI<WorldUI>("WorldUI");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MakeWorldScreen)->Unit(benchmark::kMillisecond);

void BM_OpenLevelCompleted(benchmark::State& state) {
    bench::openFirstTime(state, "level_completed");
}
BENCHMARK(BM_OpenLevelCompleted)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
