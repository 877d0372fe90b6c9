// The tap-to-picture time of the welcome-back dialog and the world map over a booted level: the
// push, the first frame and, for the dialog, the fixed step that writes its texts. The world map's
// first opening binds its points; later ones only refresh them. The budget is one frame, 16 ms.
#include <benchmark/benchmark.h>

#include "ecs/scene_link.h"
#include "screens/resume_game.h"
#include "screens/states.h"
#include "screens/world_map.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"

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

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
