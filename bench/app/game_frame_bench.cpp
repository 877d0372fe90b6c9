// The busiest screens of the game as the program runs them (its splash and main scenes, the
// services wired, the late-game level opened from its save with no time away), on the null and
// the offscreen targets, each frame a sixtieth of a second of game time:
//   BM_MapHudFrame        the late-game map with the HUD, a frame (update and draw)
//   BM_StoreFullestTab    the store on its fullest tab over that map, a frame
//   BM_OpenScreen         a screen's first opening, a second after the map came up: from the push
//                         to the end of the first frame that shows it (one frame's budget, 16 ms)
//   BM_LowMemoryNotice    the frame in which the system's low-memory notice arrives, on that map
//                         after the store was opened and closed: the art nothing draws is given
//                         back ("freed_mb" of "held_mb" atlas pixels, "pages" of them), and
//                         "reopen_ms" is the store's next opening, whose art is rasterised again
// Counters: "allocs" heap allocations per frame (operator new counted; goal none), "longest_ms"
// the longest frame measured, "quads" the quads put on pixels per frame (none on the null target),
// "cards" the cards of the store's tab.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "app/consent.h"
#include "app/game_app.h"
#include "app/game_runtime.h"
#include "app/service_hooks.h"
#include "app/splash.h"
#include "app/startup_times.h"
#include "data/static_database.h"
#include "engine/input_events.h"
#include "platform/platform.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "simulation/save/player_save.h"
#include "support/allocation_count.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"
#include "support/test_support.h"

namespace vh {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kWarmFrame = 0.25;
constexpr int kWarmFrames = 480;

// The late-game level's save as the game writes it.
const std::string& lateGameSave() {
    static const std::string text = [] {
        ScopedPlatform scoped;
        test::SavedLevel level;
        test::LateGameFixture::boot(level);
        level.saveNow();
        return platform().files().readWhole(level.savePath()).value_or(std::string());
    }();
    return text;
}

// The program's game on a data folder of its own that holds the late-game save, up to the first
// frame in which the map takes a tap, then settleFrames more and two minutes of play.
struct Game {
    test::TempDir dir;
    ScopedPlatform scoped{[this] {
        auto p = Platform::makeForTests(defaultAssetsDir());
        p->setDataDir(dir.path());
        p->setSettings(std::make_shared<SettingsStore>(dir / "settings.json", realFileOps()));
        return p;
    }()};
    std::unique_ptr<GameRuntime> game;
    bool ready = false;

    Game(BackendKind kind, int settleFrames) {
        GameApp::forgetProcessForTesting();
        SettingsStore& settings = platform().settings();
        settings.SetString(std::string(kGdprAcceptVersionKey), platform().app().version);
        settings.SetInt(Splash::VIDEO_WATCHED3, 1);
        StaticDatabase::init();
        std::shared_ptr<PlayerSave> save = PlayerSave::FromJson(lateGameSave(), GGlobal::config, nullptr);
        if (save == nullptr) return;
        save->economic.lastTime = platform().clock().utcTicks();
        std::ofstream(dir / "save.json") << save->ToJson();
        installServiceHooks();
        Splash::quickStart = true;
        game = std::make_unique<GameRuntime>(makeBackend({kind, 540, 960, "bench"}));
        game->start();
        for (int i = 0; i < 5000 && !ready; ++i) {
            frame();
            ready = StartupTimes::phase(game->engine) == StartupTimes::Phase::MapTakesTaps;
        }
        Splash::quickStart = false;
        for (int i = 0; ready && i < settleFrames; ++i) frame();
        // Two minutes of the map in quarter-second frames: every unit has made its first trips and
        // every sprite of them was seen, as on a map played for a while.
        for (int i = 0; ready && i < kWarmFrames; ++i) game->engine.runFrame(kWarmFrame);
        for (int i = 0; ready && i < 60; ++i) frame();
    }
    ~Game() {
        // As the program ends: the quit first (the map screen saves and leaves), then the engine.
        if (game) game->engine.quit();
        game.reset();
        GameApp::forgetProcessForTesting();
    }
    void frame() { game->engine.runFrame(kFrame); }
};

BackendKind backendOf(const benchmark::State& state) {
    return state.range(0) == 0 ? BackendKind::Null : BackendKind::Offscreen;
}

// Timed frames with their allocations.
void measureFrames(benchmark::State& state, Game& g) {
    using Clock = std::chrono::steady_clock;
    long long allocs = 0;
    double longest = 0;
    const uint64_t quadsBefore = g.game->engine.backend().quadsRasterised();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const long long before = bench::allocationCount();
        g.frame();
        allocs += bench::allocationCount() - before;
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest;
    state.counters["quads"] =
        benchmark::Counter(static_cast<double>(g.game->engine.backend().quadsRasterised() - quadsBefore),
                           benchmark::Counter::kAvgIterations);
}

void BM_MapHudFrame(benchmark::State& state) {
    Game g(backendOf(state), 600);
    if (!g.ready) return state.SkipWithError("the map never took a tap");
    measureFrames(state, g);
}
BENCHMARK(BM_MapHudFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("offscreen")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

void BM_StoreFullestTab(benchmark::State& state) {
    Game g(backendOf(state), 60);
    if (!g.ready) return state.SkipWithError("the map never took a tap");
    StoreState::openSeller(1);
    for (int i = 0; i < 10; ++i) g.frame();
    StoreState* store = States::State<StoreState>();
    if (store == nullptr || States::Current() != store) return state.SkipWithError("the store did not open");
    Tab* fullest = nullptr;
    size_t most = 0;
    for (const Handle<Tab>& t : store->tabs) {
        const size_t n = t->ScrollRect->content()->gameObject().childCount();
        if (n > most) {
            most = n;
            fullest = t.get();
        }
    }
    store->selectTab(fullest);
    // The tab's move to the top and the cards' first passes settle.
    for (int i = 0; i < 540; ++i) g.frame();
    measureFrames(state, g);
    state.counters["cards"] = static_cast<double>(most);
}
BENCHMARK(BM_StoreFullestTab)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("offscreen")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

void BM_LowMemoryNotice(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Game g(backendOf(state), 60);
    if (!g.ready) return state.SkipWithError("the map never took a tap");
    const SpriteAtlas& atlas = g.game->engine.sprites();
    const auto givenBack = [&] {
        size_t n = 0;
        for (size_t i = 0; i < atlas.pageCount(); ++i) n += atlas.page(i).resident() ? 0 : 1;
        return n;
    };
    double freed = 0, held = 0, pages = 0, reopen = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StoreState::openSeller(1);
        for (int i = 0; i < 60; ++i) g.frame();
        States::PopToMapState();
        for (int i = 0; i < 60; ++i) g.frame();
        const size_t before = atlas.pixelBytes();
        const size_t backBefore = givenBack();
        state.ResumeTiming();
        synthetic::lowMemory();
        g.frame();
        state.PauseTiming();
        pages += static_cast<double>(givenBack() - backBefore);
        freed += static_cast<double>(before - atlas.pixelBytes()) / (1 << 20);
        held += static_cast<double>(before) / (1 << 20);
        const auto t0 = Clock::now();
        StoreState::openSeller(1);
        g.frame();
        reopen += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        for (int i = 0; i < 60; ++i) g.frame();
        States::PopToMapState();
        for (int i = 0; i < 60; ++i) g.frame();
        state.ResumeTiming();
    }
    const auto avg = [&](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["freed_mb"] = avg(freed);
    state.counters["held_mb"] = avg(held);
    state.counters["pages"] = avg(pages);
    state.counters["reopen_ms"] = avg(reopen);
}
BENCHMARK(BM_LowMemoryNotice)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("offscreen")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
