// The developer panel's log view, which makes a label for every captured line even while it is
// hidden: one line added with 301 shown, a frame that delivers one new line with the view open
// and closed, and the 20-day catch-up of the late-game level with and without the panel (every
// line the catch-up logs reaches the view in the next frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "devtools/dev_panel.h"
#include "platform/log_tracer.h"
#include "platform/platform.h"
#include "simulation/offline_catch_up.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

struct Fixture {
    test::ScreenHarness h;
    ScopedPlatform levelPlatform;
    test::SavedLevel level;
    Fixture() {
        Dev::LogTracer::start();
        test::LateGameFixture::boot(level);
        level.log().clear();
    }
    DevPanelController* open() {
        DevPanelController::createShow(h.engine);
        h.frame();
        return DevPanelController::instance();
    }
    void close() {
        if (DevPanelController* panel = DevPanelController::instance())
            h.engine.scene().destroyNow(&panel->gameObject());
        h.frame();
    }
    // The view shown and full: the last LOG_NUM_LINES captured lines and one more.
    DevPanelController* full() {
        DevPanelController* panel = open();
        for (size_t i = 0; i <= DevPanelController::LOG_NUM_LINES; ++i)
            Dev::LogTracer::add("filler line " + std::to_string(i), false);
        panel->showLog();
        h.frame();
        return panel;
    }
};

// Made once and kept to the end of the process: its level and engine would otherwise go after
// the statics they use.
Fixture& fixture() {
    static Fixture* f = new Fixture;
    return *f;
}

void BM_AddLine(benchmark::State& state) {
    Fixture& f = fixture();
    DevPanelController* panel = f.full();
    const std::string line = "12345: the line of a captured log, of a usual length for the game's lines";
    for (auto _ : state) panel->addLine(line);
    state.counters["shown"] = static_cast<double>(panel->logItems.size());
    f.close();
}
BENCHMARK(BM_AddLine);

// A frame with the log view open (view 1) or closed (0), with one new captured line (line 1) or
// none (0).
void BM_Frame(benchmark::State& state) {
    Fixture& f = fixture();
    DevPanelController* panel = f.full();
    if (state.range(0) == 0) {
        if (GameObject* log = panel->logPanel.get()) log->setActive(false);
    }
    const bool line = state.range(1) != 0;
    for (auto _ : state) {
        if (line) Dev::LogTracer::add("a new line", false);
        f.h.frame();
    }
    state.counters["shown"] = static_cast<double>(panel->logItems.size());
    f.close();
}
BENCHMARK(BM_Frame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"view", "line"});

// The 20-day catch-up and the frame after it, without (0) or with (1) the panel.
void BM_CatchUp20Days(benchmark::State& state) {
    Fixture& f = fixture();
    const bool withPanel = state.range(0) != 0;
    if (withPanel) f.full();
    MapLogic& logic = f.level.logic();
    constexpr double kAway = 20.0 * 24 * 3600;
    long lines = 0;
    const Dev::LogTracer::SubscriptionId counting =
        Dev::LogTracer::onLineAdded([&lines](const std::string&) { ++lines; });
    for (auto _ : state) {
        const int64_t now = f.level.utcClock().utcTicks();
        logic.getEconomicContext().ReplaceLastWorldTime(
            UtcTime(now - static_cast<int64_t>(kAway * static_cast<double>(kTicksPerSecond))));
        OfflineCatchUp::resumeGame(logic, true);
        f.h.frame();
        f.level.log().clear();
    }
    Dev::LogTracer::removeLineHandler(counting);
    state.counters["lines"] = static_cast<double>(lines) /
                              static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (withPanel) f.close();
}
BENCHMARK(BM_CatchUp20Days)->Arg(0)->Arg(1)->ArgName("panel")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
