// The store: opening it the first time in the map's first frames, when every tab and card is
// built then (one frame's budget, 16 ms); opening it the first time a second after the map came
// up, when the hidden store was built and drawn ahead in earlier frames (16 ms as well); and the per-frame
// refresh of the fullest tab's cards and price buttons with nothing changed, which must format nothing and
// allocate nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "screens/states.h"
#include "screens/store_state.h"
#include "support/allocation_count.h"
#include "support/level_harness.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

class PlainUI : public StateUI {};
class MapState : public GameState<PlainUI> {};

struct StoreScene {
    StoreScene() {
        h.addUI<PlainUI>("MapUI");
        startScreens();
        level.contexts.game().ReplaceGold(120);
        level.contexts.game().ReplaceTools(3);
        level.contexts.game().ReplacePlates(2);
        level.contexts.game().ReplaceWeedTools(1);
        level.contexts.economic().ReplacePlayerInventory(
            std::make_shared<std::vector<std::string>>(std::vector<std::string>{"skin_0", "skin_1"}));
        level.contexts.economic().ReplaceCurrentSkin("skin_0");
        level.contexts.economic().ReplaceMinersProduction(EngNotation(2.5, 3));
        level.addStoreItem("boost_x2", 1, 3600);
        h.frame();
    }
    ~StoreScene() { States::reset(); }

    // A store not yet opened, on a fresh screen stack.
    void startScreens() {
        store = h.addUI<StoreUI>("StoreUI");
        States::Instance().AddState(std::make_unique<MapState>());
        States::Instance().StartFrom("MapState");
    }
    // The same engine with a new store: its art and glyphs are already rasterised.
    void newStore() {
        States::reset();
        h.engine.scene().destroyNow(&store->gameObject());
        startScreens();
        h.frame();
    }

    StoreUI* store = nullptr;

    test::ScreenHarness h;
    test::LevelHarness level;
};

// The entry builds every tab and card and the first frame lays them out and draws the art (on the
// null backend the SVG art is still rasterised, as the atlas does on a phone). Arg: the frames the
// map ran before: 0, or sixty (a second after the map came up, the earliest a player reaches the
// store button, since the map takes taps after its half-second fade; the store was built and drawn
// ahead by then).
void openStoreAfterFrames(benchmark::State& state, int framesBefore) {
    using Clock = std::chrono::steady_clock;
    double entry = 0, frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<StoreScene>();
        for (int i = 0; i < framesBefore; ++i) scene->h.frame();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        StoreState::openSeller(1);
        const auto t1 = Clock::now();
        scene->h.frame();
        const auto t2 = Clock::now();
        entry += std::chrono::duration<double, std::milli>(t1 - t0).count();
        frame += std::chrono::duration<double, std::milli>(t2 - t1).count();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["entry_ms"] = entry / n;
    state.counters["frame_ms"] = frame / n;
}
void BM_OpenStoreFirstTime(benchmark::State& state) {
    openStoreAfterFrames(state, 0);
}
BENCHMARK(BM_OpenStoreFirstTime)->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_OpenStoreASecondAfterTheMap(benchmark::State& state) {
    openStoreAfterFrames(state, 60);
}
BENCHMARK(BM_OpenStoreASecondAfterTheMap)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same with the art and the glyphs already rasterised (another screen drew them before).
void BM_OpenStoreFirstTimeWarm(benchmark::State& state) {
    StoreScene scene;
    StoreState::openSeller(1);
    scene.h.frame();
    for (auto _ : state) {
        state.PauseTiming();
        scene.newStore();
        state.ResumeTiming();
        StoreState::openSeller(1);
        scene.h.frame();
    }
}
BENCHMARK(BM_OpenStoreFirstTimeWarm)->Unit(benchmark::kMillisecond);

// One refresh of each card and its price button per iteration, with the allocations it makes.
void refreshEveryFrame(benchmark::State& state, const std::vector<StoreItem*>& cards) {
    const long long before = bench::allocationCount();
    for (auto _ : state) {
        for (StoreItem* c : cards) {
            c->refresh();
            if (StoreButton* b = c->Button.get()) b->refresh();
        }
    }
    state.counters["cards"] = static_cast<double>(cards.size());
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_StoreRefreshFullestTab(benchmark::State& state) {
    StoreScene scene;
    StoreState::openSeller(1);
    scene.h.frame();
    StoreState& store = *States::State<StoreState>();
    // The tab with the most cards.
    Tab* fullest = nullptr;
    size_t most = 0;
    for (const Handle<Tab>& t : store.tabs) {
        const size_t n = t->ScrollRect->content()->gameObject().childCount();
        if (n > most) {
            most = n;
            fullest = t.get();
        }
    }
    store.selectTab(fullest);
    scene.h.frame();
    std::vector<StoreItem*> cards;
    for (const Handle<StoreItem>& c : store.items) {
        if (c->gameObject().activeInHierarchy()) cards.push_back(c.get());
    }
    refreshEveryFrame(state, cards);
}
BENCHMARK(BM_StoreRefreshFullestTab)->Unit(benchmark::kMicrosecond);

// Every card of every tab, shown or not: each kind of value and state line once.
void BM_StoreRefreshEveryCard(benchmark::State& state) {
    StoreScene scene;
    StoreState::openSeller(1);
    scene.h.frame();
    std::vector<StoreItem*> cards;
    for (const Handle<StoreItem>& c : States::State<StoreState>()->items) {
        c->refresh();  // a hidden card is brought up to date once
        if (StoreButton* b = c->Button.get()) b->refresh();
        cards.push_back(c.get());
    }
    refreshEveryFrame(state, cards);
}
BENCHMARK(BM_StoreRefreshEveryCard)->Unit(benchmark::kMicrosecond);

void BM_StoreFrame(benchmark::State& state) {
    StoreScene scene;
    StoreState::openSeller(2);
    scene.h.frame();
    for (auto _ : state) scene.h.frame();
}
BENCHMARK(BM_StoreFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
