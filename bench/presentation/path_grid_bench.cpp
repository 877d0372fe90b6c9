// Path finding on the walk grid of the late-game level (level2, a building on nearly every free
// cell, each with the blocking shape of its view), as the units ask for it: from where one stands
// by a building to another building. Cold: no node tested yet (counter "tests": blocked tests,
// circle queries, per search). Warm: every node on the way already known (counter "allocs": heap
// allocations per search, operator new counted). Counter "points": mean length of the paths.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/physics_query.h"
#include "engine/scene.h"
#include "engine/templates.h"
#include "engine/tween.h"
#include "model/contexts.h"
#include "platform/platform.h"
#include "presentation/building_view_proxy.h"
#include "presentation/global.h"
#include "presentation/level_template.h"
#include "presentation/map.h"
#include "presentation/map_path_grid.h"
#include "presentation/presentation_templates.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "support/allocation_count.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {
namespace {

struct Trip {
    Vec3 src, dest;
};

struct LateGameGrid {
    test::SavedLevel level;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "bench"})};
    Tweens tweens;
    RecordingSound sound;
    ScopedViewServices services{engine, tweens, sound};
    PhysicsWorld world{engine.scene()};
    MapPathGrid grid;
    std::vector<Trip> trips;
    int buildings = 0;
    double meanPoints = 0;

    LateGameGrid() {
        test::LateGameFixture::boot(level);
        tweens.install(engine);
        registerPresentationTemplates(engine);
        engine.templates().add("train/train", [](GameObject&) {});
        Global::instance();
        GameObject* root = buildLevelTemplate(engine, test::LateGameFixture::kLevel, &level.layout());
        std::vector<Point> cells;
        for (ecs::Entity* entity : level.contexts().game().GetGroup(GameMatcher::Building())) {
            auto* e = static_cast<GameEntity*>(entity);
            const GBuilding* data = e->building().data;
            if (!e->hasPosition() || !data) continue;
            GameObject* object = engine.scene().create("building_" + data->id);
            object->addComponent<BuildingViewProxy>()->init(*data, *e);
            cells.push_back(e->position().value);
            ++buildings;
        }
        grid.setUp(*root->getComponent<BoxCollider>());
        world.syncTransforms();

        // Units stand on the corners between cells; trips between two buildings' corners whose
        // nodes are free and that need a search.
        std::mt19937 random(7);
        std::uniform_int_distribution<size_t> pick(0, cells.size() - 1);
        std::vector<Vec3> path;
        size_t points = 0;
        for (int attempt = 0; attempt < 4000 && trips.size() < 64; ++attempt) {
            const Vec3 src = CellPositionUtils::Point2Vector(cells[pick(random)], 0.5f, -0.5f);
            const Vec3 dest = CellPositionUtils::Point2Vector(cells[pick(random)], 0.5f, -0.5f);
            if (!grid.isFree(grid.ppVec2Point(src)) || !grid.isFree(grid.ppVec2Point(dest))) continue;
            grid.findPath(src, dest, path);
            if (path.size() < 8) continue;
            trips.push_back({src, dest});
            points += path.size();
        }
        meanPoints = trips.empty() ? 0 : static_cast<double>(points) / static_cast<double>(trips.size());
        level.log().clear();
    }

    void forgetEveryNode() {
        const Point size = grid.gridSize();
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) grid.astar.resetNodeRaycastState({x, y});
        }
    }
};

LateGameGrid& lateGame() {
    static LateGameGrid g;
    return g;
}

void report(benchmark::State& state, const LateGameGrid& g) {
    state.counters["buildings"] = g.buildings;
    state.counters["nodes"] = static_cast<double>(g.grid.gridSize().x) * g.grid.gridSize().y;
    state.counters["trips"] = static_cast<double>(g.trips.size());
    state.counters["points"] = g.meanPoints;
}

void BM_FindPathCold(benchmark::State& state) {
    LateGameGrid& g = lateGame();
    std::vector<Vec3> path;
    size_t i = 0;
    int64_t tests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.forgetEveryNode();
        const Trip& t = g.trips[i++ % g.trips.size()];
        const int64_t before = g.grid.blockedTests();
        state.ResumeTiming();
        g.grid.findPath(t.src, t.dest, path);
        benchmark::DoNotOptimize(path.data());
        tests += g.grid.blockedTests() - before;
    }
    state.counters["tests"] =
        benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kAvgIterations);
    report(state, g);
}
BENCHMARK(BM_FindPathCold)->Unit(benchmark::kMicrosecond);

void BM_FindPathWarm(benchmark::State& state) {
    LateGameGrid& g = lateGame();
    std::vector<Vec3> path;
    for (const Trip& t : g.trips) g.grid.findPath(t.src, t.dest, path);  // every node known, buffers grown
    size_t i = 0;
    long long allocs = 0;
    int64_t tests = 0;
    for (auto _ : state) {
        const Trip& t = g.trips[i++ % g.trips.size()];
        const int64_t before = g.grid.blockedTests();
        const long long allocsBefore = vh::bench::allocationCount();
        g.grid.findPath(t.src, t.dest, path);
        allocs += vh::bench::allocationCount() - allocsBefore;
        tests += g.grid.blockedTests() - before;
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["tests"] =
        benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kAvgIterations);
    report(state, g);
}
BENCHMARK(BM_FindPathWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vh::presentation

BENCHMARK_MAIN();
