// Pooled effects and keyed view lists in steady state. Counter "allocs" is heap allocations per
// iteration (operator new is counted); after the warm-up it must stay 0.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/tween.h"
#include "platform/platform.h"
#include "presentation/cached_list.h"
#include "presentation/effects.h"
#include "presentation/global.h"
#include "presentation/pools.h"
#include "presentation/presentation_templates.h"
#include "presentation/sound_port.h"
#include "presentation/view_services.h"
#include "support/allocation_count.h"

namespace {

using namespace vh;
using namespace vh::presentation;

struct Views {
    ScopedPlatform platform;
    Engine engine{makeBackend({BackendKind::Null, 540, 960, "bench"})};
    Tweens tweens;
    RecordingSound sound;
    ScopedViewServices services{engine, tweens, sound};
    Views() {
        tweens.install(engine);
        registerPresentationTemplates(engine);
    }
};

// Takes n construction clips out of their pool and puts them back, as the map view does when
// many buildings go up at once. Second argument 1: shown (GetActive, so each object is activated
// and deactivated again); 0: taken inactive (Get), which leaves the engine's activation out and
// measures the pool alone.
void BM_PoolGetPut(benchmark::State& state) {
    Views views;
    const int n = static_cast<int>(state.range(0));
    const bool shown = state.range(1) != 0;
    GameObject* parent = views.engine.scene().create("pooled");
    const std::string prefab = Global::instance()->constructingPrefab;
    PoolMono<Constructing> pool([&] {
        return views.engine.templates()
            .instantiate(views.engine.scene(), prefab, parent)
            ->getComponent<Constructing>();
    });
    std::vector<Constructing*> out;
    out.reserve(n);
    auto round = [&] {
        for (int i = 0; i < n; ++i) out.push_back(shown ? pool.GetActive() : pool.Get());
        for (Constructing* c : out) pool.Put(c);
        out.clear();
    };
    round();  // warm-up: the items and the free list's room are made
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = vh::bench::allocationCount();
        round();
        allocs += vh::bench::allocationCount() - before;
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PoolGetPut)->Args({1000, 1})->Args({1000, 0});

struct Keyed : ICachedList<int, int> {
    int CreateItem(const int& info) override { return info; }
    void UpdateItem(int&, const int&) override {}
    void DeleteItem(int&) override {}
    bool IsCreatedFrom(const int& item, const int& info) override { return item == info; }
};

// A list of n views brought up to date with the same data again (a panel refreshed every step).
void BM_UpdateDataUnchanged(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<int> data(n);
    for (int i = 0; i < n; ++i) data[i] = i;
    Keyed keyed;
    CachedAggregatedList<int, int> list(&keyed);
    list.UpdateData(data);
    list.UpdateData(data);  // warm-up: the scratch lists have their room
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = vh::bench::allocationCount();
        list.UpdateData(data);
        allocs += vh::bench::allocationCount() - before;
        benchmark::DoNotOptimize(list.Items().data());
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdateDataUnchanged)->Arg(30)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
