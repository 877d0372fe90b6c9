// Point queries among 2,000 colliders of mixed shapes spread over a map of 120 x 120 units,
// with a map-sized tap area under them, as the map's tap routing and path grid ask them.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/engine.h"
#include "engine/physics_query.h"
#include "platform/platform.h"

namespace {

using namespace vh;

// The member order is needed: the engine is made after the platform, and the physics world takes
// the engine's scene. Destruction runs the other way round.
struct World {
    ScopedPlatform platform;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "bench"})};
    PhysicsWorld physics{engine.scene()};
    std::vector<Vec2> probes;

    explicit World(int colliders) {
        // The fixed seed gives the same map and probes in each run, so timings can be compared.
        // Adding or reordering draws from rng changes everything placed after them.
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> pos(0, 120), size(0.5f, 3), angle(0, 360);
        const char* layers[] = {"building", "npc", "train"};
        Scene& scene = engine.scene();
        GameObject* field = scene.create("MapField");
        field->setLayer("map");
        // Covers 0 to 120 on both axes, the range the probes are drawn from, so a query for the
        // map layer has something to find.
        field->addComponent<BoxCollider>(Vec2{120, 120}, Vec2{60, 60});
        for (int i = 0; i < colliders; ++i) {
            GameObject* o = scene.create("c");
            // The same remainder picks layer and shape: buildings are boxes, npcs circles and
            // trains polygons. Of 2000 colliders that makes 667, 667 and 666.
            o->setLayer(layers[i % 3]);
            o->setLocalPosition({pos(rng), pos(rng), 0});
            o->setLocalRotation(angle(rng));
            switch (i % 3) {
                case 0:
                    o->addComponent<BoxCollider>(Vec2{size(rng), size(rng)});
                    break;
                case 1:
                    o->addComponent<CircleCollider>(size(rng) / 2);
                    break;
                default:
                    // The corners are drawn independently, so the shape need not be convex: (3,
                    // 0), (0.5, 0.5) and (0, 3) with the origin make a dented one.
                    o->addComponent<PolygonCollider>(
                        std::vector<Vec2>{{0, 0}, {size(rng), 0}, {size(rng), size(rng)}, {0, size(rng)}});
            }
        }
        // 1024 is a power of two, so the benches can wrap their index with & 1023.
        for (int i = 0; i < 1024; ++i) probes.push_back({pos(rng), pos(rng)});
        // Done after the last object is placed, so that the first timed query does not pay for
        // building the grid.
        physics.syncTransforms();
    }
};

void BM_OverlapPointAmong2000(benchmark::State& state) {
    World w(2000);
    // Made before the loop to keep the lookup of layer names out of the timing.
    const LayerMask mask = LayerMask::named({"building"});
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        Collider* c = w.physics.overlapPoint(w.probes[i++ & 1023], mask);
        hits += c != nullptr;
        benchmark::DoNotOptimize(c);
    }
    // Hits and misses may differ in cost, so the share is reported with the time: 250 hits in 1000
    // queries read as 0.25.
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapPointAmong2000);

// The tap routing's three asks in turn: characters, train, then the map beneath them all.
void BM_TapRoutingAmong2000(benchmark::State& state) {
    World w(2000);
    const LayerMask npc = LayerMask::named({"npc"}), train = LayerMask::named({"train"}),
                    map = LayerMask::named({"map"});
    size_t i = 0;
    for (auto _ : state) {
        const Vec2 p = w.probes[i++ & 1023];
        Collider* c = w.physics.overlapPoint(p, npc);
        // Asked only when the layer before gave nothing, so one iteration costs one to three
        // queries.
        if (!c) c = w.physics.overlapPoint(p, train);
        if (!c) c = w.physics.overlapPoint(p, map);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_TapRoutingAmong2000);

void BM_OverlapCircleAmong2000(benchmark::State& state) {
    World w(2000);
    const LayerMask mask = LayerMask::named({"building"});
    size_t i = 0;
    // The radius of 0.05 is small against the colliders, whose sides start at 0.5.
    for (auto _ : state) benchmark::DoNotOptimize(w.physics.overlapCircle(w.probes[i++ & 1023], 0.05f, mask));
}
BENCHMARK(BM_OverlapCircleAmong2000);

// What the first query of every frame pays: the grid rebuilt from every collider's transform.
void BM_GridRebuild2000(benchmark::State& state) {
    World w(2000);
    for (auto _ : state) w.physics.syncTransforms();
}
BENCHMARK(BM_GridRebuild2000);

}  // namespace

int main(int argc, char** argv) {
    // Has to come first, as it reads the flags that choose which benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
