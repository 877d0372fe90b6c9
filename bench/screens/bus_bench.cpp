// The build panel with every building of the design data open and both upgrade rows shown:
// opening it the first time (the groups and cells are built) and later, a frame of the list
// scrolled by a drag and coasting on its inertia, and opening the edit window over the map. The
// budgets are 16 ms for an opening and 4 ms for a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/input_events.h"
#include "support/bus_fixture.h"
#include "ui/find.h"

namespace vh {
namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

std::unique_ptr<test::BusFixture> panelScene() {
    auto f = std::make_unique<test::BusFixture>();
    f->logic().PlayerCheatResearchAll();
    f->setMoney(1e30);
    return f;
}

// The push, then the frame that lays the panel out and draws it: the first opening in the map's
// first frame (first:1), a second after the map came up (first:2: the panel set itself up and
// rasterised its art meanwhile), and a later opening (first:0).
void BM_OpenPanel(benchmark::State& state) {
    const bool first = state.range(0) >= 1;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = panelScene();
        if (!first) {
            f->open();
            States::Pop();
            f->h.frame();
        }
        if (state.range(0) == 2)
            for (int i = 0; i < 60; ++i) f->h.frame();
        // A building with two upgrades selected.
        state.ResumeTiming();
        const auto t0 = Clock::now();
        f->open();
        f->state().selectBuilding(GBuilding::get("Battery1"));
        f->h.frame();
        total += ms(t0, Clock::now());
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.counters["open_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenPanel)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->ArgName("first")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Frames of the list under a drag and then coasting: the mean and the worst frame.
void BM_ScrollFrames(benchmark::State& state) {
    auto f = panelScene();
    f->open();
    f->state().selectBuilding(GBuilding::get("Battery1"));
    f->h.frame();
    Canvas::updateAll(f->h.engine.scene());
    GameObject* list = findWidget(f->h.engine.scene(), "BusWindow/ScrollRect");
    const Vec2 at = widgetScreenCentre(f->h.engine, *list);
    double worst = 0, sum = 0;
    int frames = 0;
    for (auto _ : state) {
        synthetic::mouseButtonDown(MouseButton::Left, at.x, at.y);
        f->h.frame();
        for (int i = 1; i <= 6; ++i) {
            synthetic::pointerMove(at.x, at.y - 40.0f * static_cast<float>(i) * (frames % 2 ? -1.0f : 1.0f));
            const auto t0 = Clock::now();
            f->h.frame();
            const double d = ms(t0, Clock::now());
            worst = std::max(worst, d);
            sum += d;
            ++frames;
        }
        synthetic::mouseButtonUp(MouseButton::Left, at.x, at.y - 240);
        for (int i = 0; i < 30; ++i) {
            const auto t0 = Clock::now();
            f->h.frame();
            const double d = ms(t0, Clock::now());
            worst = std::max(worst, d);
            sum += d;
            ++frames;
        }
    }
    state.counters["frame_ms"] = sum / frames;
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(20);

// The draw mode's entry with its window, and its first frame.
void BM_OpenEditWindow(benchmark::State& state) {
    const bool first = state.range(0) == 1;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = panelScene();
        auto* draw = States::State<MapDrawBuildingsState>();
        draw->currentBuilding = &GBuilding::get("Energy1");
        if (!first) {
            States::Instance().Push(draw);
            f->h.frame();
            States::Pop();
            f->h.frame();
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        States::Instance().Push(draw);
        f->h.frame();
        total += ms(t0, Clock::now());
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.counters["open_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenEditWindow)->Arg(1)->Arg(0)->ArgName("first")->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
