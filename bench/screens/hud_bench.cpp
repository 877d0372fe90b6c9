// The map HUD: its per-frame work in the steady state (the sell button and its timer, the
// ascension button, the task rows), which should format nothing and allocate nothing; and the
// 20-day catch-up of the late-game level with the HUD listening, beside the same catch-up
// without it, counting the tweens the catch-up started and the text layouts it caused (both
// should be none: the numbers are set directly and laid out only when next drawn).
#include <benchmark/benchmark.h>

#include "simulation/offline_catch_up.h"
#include "simulation/time_utils.h"
#include "support/allocation_count.h"
#include "support/hud_fixture.h"
#include "support/late_game_fixture.h"

namespace vh {
namespace {

struct LateHud {
    test::HudFixture f;
    explicit LateHud(bool hud) {
        if (hud) {
            f.bootFromRecord(test::LateGameFixture::record());
        } else {
            f.m.bootFromRecord(test::LateGameFixture::record());
        }
        f.m.level.log().clear();
    }
};

std::vector<UiText*> texts(GameObject& root) {
    std::vector<UiText*> out;
    std::vector<GameObject*> open{&root};
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (auto* t = o->getComponent<UiText>()) out.push_back(t);
        for (GameObject* c : o->children()) open.push_back(c);
    }
    return out;
}

long long layouts(const std::vector<UiText*>& all) {
    long long n = 0;
    for (const UiText* t : all) n += t->layoutCount();
    return n;
}

void BM_HudFrame(benchmark::State& state) {
    LateHud g(true);
    test::HudFixture& f = g.f;
    // The train away, so the timer text is live; the task panel open, so its rows update.
    if (GameEntity* train = f.m.level.logic().getTrainEntity()) {
        train->AddTimer(0);
        const double now = -f.m.level.services().entity.getTimerLeftSeconds(*train, 0);
        train->ReplaceTimer(now + 3600);
    }
    f.tasks().toggle();
    f.run(1);
    std::vector<TaskItem*> rows;
    for (const Handle<TaskItem>& h : f.tasks().items())
        if (TaskItem* r = h.get()) rows.push_back(r);
    const long long before = bench::allocationCount();
    for (auto _ : state) {
        f.hud->updateFrame();
        for (TaskItem* r : rows) r->update();
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_CatchUp20Days(benchmark::State& state) {
    const bool withHud = state.range(0) != 0;
    LateHud g(withHud);
    test::HudFixture& f = g.f;
    MapLogic& logic = f.m.level.logic();
    std::vector<UiText*> all;
    if (withHud)
        for (GameObject* root : {&f.top().gameObject(), &f.bottom().gameObject(), &f.tasks().gameObject()})
            for (UiText* t : texts(*root)) all.push_back(t);
    long long tweens = 0;
    long long laidOut = 0;
    long long steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every text laid out as a drawn frame would, so the catch-up's own layouts show.
        for (UiText* t : all) t->layout();
        const long long layoutsBefore = layouts(all);
        const size_t tweensBefore = f.m.tweens.activeCount();
        const int64_t now = f.m.level.utcClock().utcTicks();
        logic.getEconomicContext().ReplaceLastWorldTime(
            UtcTime(now - static_cast<int64_t>(20.0 * 86400.0 * static_cast<double>(kTicksPerSecond))));
        state.ResumeTiming();
        steps += OfflineCatchUp::resumeGame(logic, false).steps;
        state.PauseTiming();
        tweens += static_cast<long long>(f.m.tweens.activeCount()) - static_cast<long long>(tweensBefore);
        laidOut += layouts(all) - layoutsBefore;
        f.m.level.log().clear();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["steps"] = static_cast<double>(steps) / n;
    state.counters["tweens"] = static_cast<double>(tweens) / n;
    state.counters["layouts"] = static_cast<double>(laidOut) / n;
}
BENCHMARK(BM_CatchUp20Days)->Arg(0)->Arg(1)->ArgName("hud")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
