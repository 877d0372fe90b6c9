// What a player waits for at start-up and at a full reload, on the offscreen target with
// simulated frames of a sixtieth of a second: from the process's first frame to the first frame
// of the main scene (with the splash's waits and without them; the intro clip ends at once off a
// window), from the full-reload request to the map screen entered again, and one idle frame of the
// main scene; each with the game's services wired (as the program starts) and without them. The
// figures are wall time of the work; the simulated time is a counter.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_app.h"
#include "app/game_runtime.h"
#include "app/service_hooks.h"
#include "app/splash.h"
#include "app/startup_hooks.h"
#include "model/contexts.h"
#include "platform/ads.h"
#include "platform/destroy_list.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "presentation/global.h"
#include "screens/states.h"
#include "simulation/save/save_store.h"
#include "support/test_support.h"
#include "values/split_tests.h"

namespace vh {
namespace {

constexpr double kFrame = 1.0 / 60;

// A first start in a data folder of its own.
struct Process {
    test::TempDir dir;
    ScopedPlatform scoped{[this] {
        auto p = Platform::makeForTests(defaultAssetsDir());
        p->setDataDir(dir.path());
        p->setSettings(std::make_shared<SettingsStore>(dir / "settings.json", realFileOps()));
        return p;
    }()};
    std::unique_ptr<GameRuntime> game;
    int frames = 0;

    // services: wired as the program wires them, with the consent given before (no server is
    // configured, so nothing is requested).
    explicit Process(bool services) {
        GameApp::forgetProcessForTesting();
        if (services) {
            platform().settings().SetString("GDPR_ACCEPT_VERSION", platform().app().version);
            installServiceHooks();
        }
        game = std::make_unique<GameRuntime>(makeBackend({BackendKind::Offscreen, 540, 960, "bench"}));
        game->start();
    }
    ~Process() {
        game.reset();
        GameApp::forgetProcessForTesting();
    }
    void frame() {
        game->engine.runFrame(kFrame);
        ++frames;
    }
    bool onMapScreen() const {
        return States::exists() && States::Current() != nullptr &&
               States::Current()->ToString() == "MapState";
    }
};

void BM_StartToFirstMainFrame(benchmark::State& state) {
    Splash::quickStart = state.range(0) == 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Process>(state.range(1) != 0);
        state.ResumeTiming();
        while (p->game->engine.sceneName() != "Main" && p->frames < 100000) p->frame();
        p->frame();  // the main scene's first frame
        frames = p->frames;
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    Splash::quickStart = false;
    state.counters["frames"] = frames;
    state.counters["simulated_s"] = frames * kFrame;
}
BENCHMARK(BM_StartToFirstMainFrame)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"waits", "services"})
    ->Unit(benchmark::kMillisecond);

void BM_FullReload(benchmark::State& state) {
    Splash::quickStart = true;
    Process p(state.range(0) != 0);
    while (!p.onMapScreen()) p.frame();
    int frames = 0;
    for (auto _ : state) {
        Shell::fullReload();
        const int before = p.frames;
        p.frame();
        while (!p.onMapScreen()) p.frame();
        frames = p.frames - before;
    }
    Splash::quickStart = false;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_FullReload)->Arg(0)->Arg(1)->ArgName("services")->Unit(benchmark::kMillisecond);

void BM_IdleMainFrame(benchmark::State& state) {
    Splash::quickStart = true;
    Process p(true);
    while (!p.onMapScreen()) p.frame();
    for (int i = 0; i < 60; ++i) p.frame();
    for (auto _ : state) p.frame();
    Splash::quickStart = false;
    // The pacing a window gets: the idle rate, and the raised rate while something moves.
    state.counters["idle_budget_ms"] = 1000.0 / Engine::kIdleFrameRate;
    state.counters["high_budget_ms"] = 1000.0 / GameApp::kHighFpsCap;
}
BENCHMARK(BM_IdleMainFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
