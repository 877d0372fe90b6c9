// What a player waits for when the settings menu or the rate dialog opens: from the push to the
// end of the first frame that shows it, on the null backend. The budget is one frame, 16 ms.
#include <benchmark/benchmark.h>

#include "data/static_database.h"
#include "screens/menu_window.h"
#include "screens/rate_game_window.h"
#include "screens/states.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

class RootUI : public StateUI {};
class MapState : public GameState<RootUI> {};

struct Scene {
    test::ScreenHarness h;
    Scene() {
        StaticDatabase::init();
        h.addUI<RootUI>("MapUI");
        h.addUI<MenuUI>("MenuUI", h.engine);
        h.addUI<RateGameUI>("RateGameUI", h.engine);
        States::Instance().AddState(std::make_unique<MapState>());
        States::Instance().StartFrom("MapState");
        h.frame();
    }
};

// The first opening also wires the window and builds the language list.
void BM_OpenMenuFirstTime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        States::Push<MenuState>();
        scene->h.frame();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMenuFirstTime)->Unit(benchmark::kMillisecond);

template <typename S>
void openAgain(benchmark::State& state, bool fromMenu) {
    Scene scene;
    if (fromMenu) {
        States::Push<MenuState>();
        scene.h.frame();
    }
    for (auto _ : state) {
        States::Push<S>();
        scene.h.frame();
        state.PauseTiming();
        States::Pop();
        scene.h.frame();
        state.ResumeTiming();
    }
}

void BM_OpenMenu(benchmark::State& state) {
    openAgain<MenuState>(state, false);
}
BENCHMARK(BM_OpenMenu)->Unit(benchmark::kMillisecond);

void BM_OpenRateDialog(benchmark::State& state) {
    openAgain<RateGameState>(state, true);
}
BENCHMARK(BM_OpenRateDialog)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
