// Tween costs: one frame of 10,000 running tweens (the HUD and a busy map at once), the 1,000
// kills by target that an offline catch-up can ask for within one frame, and fades made, run and
// completed over and over (counter "allocs": heap allocations per round, operator new counted).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine_time.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "platform/platform.h"
#include "support/allocation_count.h"

namespace {

struct TweenSetup {
    vh::ScopedPlatform platform;
    vh::EngineTime time;
    vh::Scene scene{time};
    std::vector<vh::GameObject*> objects;
    explicit TweenSetup(int count) {
        for (int i = 0; i < count; ++i) objects.push_back(scene.create("o"));
    }
};

void BM_TweenFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TweenSetup s(count);
    vh::Tweens tweens;
    // A mix of what runs at once: moves, scales and values with a callback, all looping.
    float sink = 0;
    for (int i = 0; i < count; ++i) {
        vh::GameObject* o = s.objects[i];
        switch (i % 3) {
            case 0:
                tweens.localMoveTo(o, {5, 5, 0}, 1 + i % 7).loops(-1, vh::LoopType::Yoyo);
                break;
            case 1:
                tweens.scaleTo(o, {2, 2, 1}, 1 + i % 5).loops(-1, vh::LoopType::Restart);
                break;
            default:
                tweens.floatTo(o, 0, 1, 2, [&sink](float v) { sink += v; }).loops(-1);
        }
    }
    for (auto _ : state) tweens.update(1.0 / 60);
    benchmark::DoNotOptimize(sink);
    state.counters["tweens"] = static_cast<double>(tweens.activeCount());
}
BENCHMARK(BM_TweenFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_KillByTarget(benchmark::State& state) {
    // 10,000 objects with two tweens each; every round kills those of 1,000 of them.
    constexpr int kObjects = 10000;
    const int kills = static_cast<int>(state.range(0));
    TweenSetup s(kObjects);
    vh::Tweens tweens;
    // The other 9,000 objects keep a tween each all along, so the index is not trivially small.
    for (int i = kills; i < kObjects; ++i) tweens.localMoveTo(s.objects[i], {1, 1, 0}, 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kills; ++i) {
            vh::GameObject* o = s.objects[i];
            tweens.localMoveTo(o, {1, 1, 0}, 1).id("XEnergyProgress");
            tweens.scaleTo(o, {2, 2, 1}, 1);
        }
        state.ResumeTiming();
        int killed = 0;
        for (int i = 0; i < kills; ++i) killed += tweens.killTarget(s.objects[i]);
        benchmark::DoNotOptimize(killed);
    }
    state.counters["tweens_left"] = static_cast<double>(tweens.activeCount());
}
BENCHMARK(BM_KillByTarget)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FadeRounds(benchmark::State& state) {
    // A round: 100 sprites fade out, each calling back with a handle and a pointer when done,
    // while 100 others fade in and 20 are killed half way; then the frames until all have ended.
    constexpr int kSprites = 200;
    TweenSetup s(kSprites);
    std::vector<vh::SpriteRenderer*> sprites;
    for (vh::GameObject* o : s.objects) sprites.push_back(o->addComponent<vh::SpriteRenderer>());
    vh::Tweens tweens;
    int completed = 0;
    const auto round = [&] {
        for (int i = 0; i < kSprites; ++i) {
            vh::SpriteRenderer* r = sprites[i];
            if (i % 2 == 0) {
                tweens.alphaTo(r, 0, 0.35)
                    .onComplete([owner = vh::Handle<vh::GameObject>(s.objects[i]), r, &completed] {
                        if (owner) completed += r->color().a == 0 ? 1 : 0;
                    });
            } else {
                tweens.alphaTo(r, 1, 0.25).id("fade-in");
            }
        }
        for (int f = 0; f < 10; ++f) tweens.update(0.02);
        for (int i = 1; i < 40; i += 2) tweens.killTarget(sprites[i]);
        while (tweens.activeCount() > 0) tweens.update(0.02);
    };
    for (int i = 0; i < 3; ++i) round();  // warm-up: records, index nodes and lists reach their size
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = vh::bench::allocationCount();
        round();
        allocs += vh::bench::allocationCount() - before;
    }
    benchmark::DoNotOptimize(completed);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FadeRounds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
