// What a player waits for on entering a level, on the view side: building level2's template (with
// its art already rasterised, and on a fresh engine), and the ground of the late-game level (every
// building marked, then every node drawn at once); and a redraw in play (counter "allocs": heap
// allocations per redraw, operator new counted; counter "fade_allocs": those of the frames that
// then run the fades to their end).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "engine/tween.h"
#include "platform/platform.h"
#include "presentation/global.h"
#include "presentation/level_template.h"
#include "presentation/map_field.h"
#include "presentation/presentation_templates.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "support/allocation_count.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"

namespace vh::presentation {
namespace {

struct LateGame {
    test::SavedLevel level;
    int buildings = 0;
    LateGame() {
        buildings = test::LateGameFixture::boot(level);
        level.log().clear();
    }
};

LateGame& lateGame() {
    static LateGame game;
    return game;
}

struct Views {
    Views() {
        tweens.install(engine);
        registerPresentationTemplates(engine);
        engine.templates().add("train/train", [](GameObject&) {});
        Global::instance();
    }
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "bench"})};
    Tweens tweens;
    RecordingSound sound;
    ScopedViewServices services{engine, tweens, sound};
};

void BM_BuildLevel2Template(benchmark::State& state) {
    LateGame& g = lateGame();
    Views views;
    for (auto _ : state) {
        GameObject* root = buildLevelTemplate(views.engine, test::LateGameFixture::kLevel, &g.level.layout());
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        views.engine.scene().destroyNow(root);
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(g.level.layout().cells.size());
}
BENCHMARK(BM_BuildLevel2Template)->Unit(benchmark::kMillisecond);

// The same on a fresh engine, as on the first entry of a run: the backdrop and the cell art are
// rasterised too.
void BM_BuildLevel2TemplateFirstTime(benchmark::State& state) {
    LateGame& g = lateGame();
    for (auto _ : state) {
        state.PauseTiming();
        auto views = std::make_unique<Views>();
        state.ResumeTiming();
        GameObject* root =
            buildLevelTemplate(views->engine, test::LateGameFixture::kLevel, &g.level.layout());
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        views.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLevel2TemplateFirstTime)->Unit(benchmark::kMillisecond);

void BM_FillAllLateGame(benchmark::State& state) {
    LateGame& g = lateGame();
    Views views;
    size_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* o = views.engine.scene().create("MapField");
        auto* field = o->addComponent<MapField>();
        // The skin as the first step brings it (its sprites already in the atlas after the
        // first pass).
        field->OnAnyCurrentSkin(*g.level.contexts().economic().currentSkinEntity(), "skin_0");
        state.ResumeTiming();
        field->build(g.level.contexts().game());
        field->fillAll();
        nodes = field->map.size();
        state.PauseTiming();
        views.engine.scene().destroyNow(o);
        state.ResumeTiming();
    }
    state.counters["buildings"] = g.buildings;
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_FillAllLateGame)->Unit(benchmark::kMillisecond);

// A building put up and taken down again on the drawn late-game ground, as in play: each pass marks
// the cell's nodes dirty and redraws them. Tiles come from the renderer pool and the dirty list is
// reused, so after the first passes nothing is allocated.
void BM_RedrawInPlay(benchmark::State& state) {
    LateGame& g = lateGame();
    Views views;
    GameObject* o = views.engine.scene().create("MapField");
    auto* field = o->addComponent<MapField>();
    field->OnAnyCurrentSkin(*g.level.contexts().economic().currentSkinEntity(), "skin_0");
    field->build(g.level.contexts().game());
    field->fillAll();
    const Point cell = field->map.begin()->first;
    // Half a second of frames after each pass lets the fades end and the old tiles go back to the
    // pool, as they do in play; the frames are not part of the measured redraw.
    const auto settle = [&views] {
        for (int i = 0; i < 25; ++i) views.engine.runFrame(0.02);
    };
    for (int i = 0; i < 8; ++i) {  // warm-up: the pool and the dirty list reach their size
        field->putBuilding(cell, i % 2 == 0);
        field->fillAll();
        settle();
    }
    long long allocs = 0;
    long long fadeAllocs = 0;
    bool build = false;
    for (auto _ : state) {
        const long long before = vh::bench::allocationCount();
        field->putBuilding(cell, build);
        field->fillAll();
        allocs += vh::bench::allocationCount() - before;
        build = !build;
        state.PauseTiming();
        const long long beforeFades = vh::bench::allocationCount();
        settle();
        fadeAllocs += vh::bench::allocationCount() - beforeFades;
        state.ResumeTiming();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["fade_allocs"] =
        benchmark::Counter(static_cast<double>(fadeAllocs), benchmark::Counter::kAvgIterations);
    views.engine.scene().destroyNow(o);
}
BENCHMARK(BM_RedrawInPlay)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace vh::presentation

BENCHMARK_MAIN();
