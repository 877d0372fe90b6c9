// The map with its views on the late-game level: entering it (the level started from its record,
// the template, the camera and the map view made before the resuming step, every building's view
// made in that step, the ground drawn), then steady frames with nothing placed: the views' update
// (routines, tweens, clips, animators) and the draw (walk, sort, cull, batch on the null backend),
// at the start zoom and fully zoomed out; the frame right after a simulation step in which every
// converter's stock changed (each converter's label formatted and laid out again); and frames of
// level1 while twenty miners walk their paths. Counters: "buildings" and "views" on entry; per
// frame "allocs" (heap allocations, operator new counted), "sprites" drawn and "batches";
// "labels" changed per step; "walking" units.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "data/level_data.h"
#include "data/records.h"
#include "engine/engine.h"
#include "presentation/building_view_proxy.h"
#include "presentation/map_view.h"
#include "presentation/small_building_views.h"
#include "presentation/strategic_camera_control.h"
#include "presentation/unit.h"
#include "support/allocation_count.h"
#include "support/late_game_fixture.h"
#include "support/map_level.h"

namespace vh::presentation {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kWarmFrame = 0.25;
constexpr int kWarmFrames = 480;

int countViews(test::MapLevel& map) {
    int views = 0;
    for (ecs::Entity* entity : map.level.contexts().game().GetGroup(GameMatcher::Building())) {
        if (getBuildingViewProxy(*static_cast<GameEntity*>(entity), true)) ++views;
    }
    return views;
}

void BM_EnterLateGame(benchmark::State& state) {
    int views = 0;
    int buildings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = std::make_unique<test::MapLevel>();
        auto record = test::LateGameFixture::record();
        state.ResumeTiming();
        map->bootFromRecord(record);
        state.PauseTiming();
        views = countViews(*map);
        buildings = static_cast<int>(map->level.contexts().game().GetGroup(GameMatcher::Building()).count());
        map.reset();
        state.ResumeTiming();
    }
    state.counters["buildings"] = buildings;
    state.counters["views"] = views;
}
BENCHMARK(BM_EnterLateGame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Steady frames at an orthographic size (0: the start zoom, the camera's own).
struct Steady {
    explicit Steady(float size) {
        map.bootFromRecord(test::LateGameFixture::record());
        Camera& camera = map.engine.mapCamera();
        if (size > 0) camera.setOrthographicSize(size);
        // The construction routines, the first fades and the icons' first passes settle; then two
        // minutes of the map in quarter-second frames, so every unit has made its first trips and
        // every sprite of them was seen before the measured frames.
        for (int i = 0; i < 600; ++i) map.engine.runFrame(kFrame);
        for (int i = 0; i < kWarmFrames; ++i) map.engine.runFrame(kWarmFrame);
        for (int i = 0; i < 60; ++i) map.engine.runFrame(kFrame);
    }
    test::MapLevel map;
};

void steadyUpdate(benchmark::State& state, float size) {
    Steady s(size);
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = vh::bench::allocationCount();
        s.map.engine.update(kFrame);
        allocs += vh::bench::allocationCount() - before;
        state.PauseTiming();
        s.map.engine.render();
        state.ResumeTiming();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

void steadyDraw(benchmark::State& state, float size) {
    Steady s(size);
    long long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.map.engine.update(kFrame);
        state.ResumeTiming();
        const long long before = vh::bench::allocationCount();
        s.map.engine.render();
        allocs += vh::bench::allocationCount() - before;
    }
    const RenderStats& stats = s.map.engine.renderStats();
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["sprites"] = static_cast<double>(stats.drawn);
    state.counters["batches"] = static_cast<double>(stats.batches);
    state.counters["culled"] = static_cast<double>(stats.culled);
}

void BM_SteadyUpdateStartZoom(benchmark::State& state) {
    steadyUpdate(state, 0);
}
void BM_SteadyUpdateZoomedOut(benchmark::State& state) {
    steadyUpdate(state, StrategicCameraControl::kMaxSize);
}
void BM_SteadyDrawStartZoom(benchmark::State& state) {
    steadyDraw(state, 0);
}
void BM_SteadyDrawZoomedOut(benchmark::State& state) {
    steadyDraw(state, StrategicCameraControl::kMaxSize);
}
// Every converter's stock changes in a step, as the converters fill; the next frame formats and
// lays out each label again. The step itself is not timed.
void BM_FrameAfterStepConverterLabels(benchmark::State& state) {
    Steady s(0);
    std::vector<GameEntityRef> converters;
    for (ecs::Entity* entity : s.map.level.contexts().game().GetGroup(GameMatcher::Building())) {
        auto* e = static_cast<GameEntity*>(entity);
        if (e->hasCollectedBuildingEnergy()) converters.emplace_back(e);
    }
    long long allocs = 0;
    double n = 1;
    for (auto _ : state) {
        state.PauseTiming();
        s.map.level.step();
        n += 1;
        for (const GameEntityRef& ref : converters) {
            if (GameEntity* e = ref.get()) e->ReplaceCollectedBuildingEnergy(EngNotation(1.5 * n, 3));
        }
        state.ResumeTiming();
        const long long before = vh::bench::allocationCount();
        s.map.engine.update(kFrame);
        allocs += vh::bench::allocationCount() - before;
        state.PauseTiming();
        s.map.engine.render();
        state.ResumeTiming();
    }
    state.counters["labels"] = static_cast<double>(converters.size());
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

// Level1 with twenty miners the player placed, all out on their paths to the target: the frames'
// update (clip drivers, straight moves, routines) while they walk.
void BM_MinersWalkingUpdate(benchmark::State& state) {
    test::MapLevel map;
    map.bootNewGame("level1");
    map.level.contexts().economic().ReplaceMoney(EngNotation(1, 30));
    std::vector<Point> cells;
    for (ecs::Entity* entity : map.level.contexts().game().GetGroup(GameMatcher::Cell())) {
        auto* e = static_cast<GameEntity*>(entity);
        const Point p = e->position().value;
        const MapCell* c = map.level.layout().getCell(p, true);
        if (c && c->authored.type == CellType::Empty && !map.level.logic().GetBuildingEntityAt(p))
            cells.push_back(p);
    }
    if (cells.size() > 20) cells.resize(20);
    map.level.logic().PlayerBuild(GBuilding::get("Energy1"), cells);
    // The views made (0.3 s apart), every miner off its base corner and on its way.
    for (int i = 0; i < 60 * 12; ++i) map.engine.update(kFrame);
    std::vector<Handle<Unit>> units;
    for (ecs::Entity* entity : map.level.contexts().game().GetGroup(GameMatcher::Building())) {
        BuildingViewProxy* proxy = getBuildingViewProxy(*static_cast<GameEntity*>(entity), true);
        if (auto* view = proxy ? dynamic_cast<MinerBuildingView*>(proxy->view()) : nullptr)
            units.emplace_back(view->unit.get());
    }
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = vh::bench::allocationCount();
        map.engine.update(kFrame);
        allocs += vh::bench::allocationCount() - before;
    }
    int walking = 0;
    for (const Handle<Unit>& u : units) walking += u && u->tweenLocalMove ? 1 : 0;
    state.counters["walking"] = walking;
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SteadyUpdateStartZoom)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_SteadyUpdateZoomedOut)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_SteadyDrawStartZoom)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_SteadyDrawZoomedOut)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_FrameAfterStepConverterLabels)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_MinersWalkingUpdate)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
}  // namespace vh::presentation

BENCHMARK_MAIN();
