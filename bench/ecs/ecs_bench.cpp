// Costs of the framework operations a simulation step is made of. Counter "allocs" is heap
// allocations per iteration (operator new is counted), which must stay 0 in steady state.
#include <benchmark/benchmark.h>

#include "ecs/ecs.h"
#include "support/allocation_count.h"
#include "values/point.h"

namespace {

using namespace vh::ecs;

struct AnyMoneyListenerC;
class BenchEntity;

// Called through the lambda given to the event system in BM_EventPassOneListener; e is the entity
// whose Money changed, not the entity that carries the listener.
struct IAnyMoneyListener {
    virtual ~IAnyMoneyListener() = default;
    virtual void OnAnyMoney(BenchEntity& e, long long value) = 0;
};

// Sits on a carrier entity and holds interface pointers, so a listener has to outlive the steps
// that may call it.
struct AnyMoneyListenerC : IComponent {
    ListenerList<IAnyMoneyListener> value;
};
// Blocked and Cell hold no data: having the component is the value, which is why they are set
// through SetFlag and not filled in.
struct BlockedC : IComponent {};
struct CellC : IComponent {};
struct FuelC : IComponent {
    float value = 0;
};
struct MoneyC : IComponent {
    long long value = 0;
};
struct PositionC : IComponent {
    vh::Point value;
    int station = 0;
};
struct ShipC : IComponent {
    int id = 0;
};

// Each value is the slot of one component in an entity, and Total (7) is the slot count given to
// the context. Nothing ties a slot to its struct, so every call has to pair them by hand, as in
// Get<MoneyC>(Money).
enum Index { AnyMoneyListener, Blocked, Cell, Fuel, Money, Position, Ship, Total };

// Must list the components in the order of Index, one name for each value before Total; a new
// component needs an entry in both at the same position.
const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"AnyMoneyListener", "Blocked", "Cell", "Fuel", "Money",
                                               "Position",         "Ship"};
    return n;
}

// Each setter takes a component from CreateComponent, fills in all its fields and only then
// attaches it. The order matters, because groups, collectors and the index react at the attach and
// the index reads its key from the new value.
class BenchEntity : public Entity {
  public:
    void ReplaceMoney(long long v) {
        auto* c = CreateComponent<MoneyC>(Money);
        c->value = v;
        ReplaceComponent(Money, c);
    }
    void ReplacePosition(vh::Point p, int station) {
        auto* c = CreateComponent<PositionC>(Position);
        c->value = p;
        c->station = station;
        ReplaceComponent(Position, c);
    }
    void AddFuel(float v) {
        auto* c = CreateComponent<FuelC>(Fuel);
        c->value = v;
        AddComponent(Fuel, c);
    }
    void AddShip(int id) {
        auto* c = CreateComponent<ShipC>(Ship);
        c->id = id;
        AddComponent(Ship, c);
    }
    void isBlocked(bool v) { SetFlag<BlockedC>(Blocked, v); }
    void isCell(bool v) { SetFlag<CellC>(Cell, v); }
};

class BenchContext : public TypedContext<BenchEntity> {
  public:
    BenchContext() : TypedContext(Total, 0, ContextInfo{"Bench", names(), {}}) {}
};

using PositionIndex = EntityIndex<BenchEntity, vh::Point>;

// Builds an index from position to entities and returns a reference to it. The reference is taken
// before the move, which leaves the pointer empty but does not relocate the index; from then on
// the context owns it, so the reference must not outlive ctx.
PositionIndex& addIndex(BenchContext& ctx) {
    auto index = std::make_unique<PositionIndex>(
        "Position", ctx.GetGroup(Matcher::AllOf({Position})),
        [](const IComponent& c) { return static_cast<const PositionC&>(c).value; });
    auto& ref = *index;
    ctx.AddEntityIndex(std::move(index));
    return ref;
}

// Runs the loop body, reporting allocations per iteration measured after a warm-up iteration.
template <class F>
void measured(benchmark::State& state, F&& body) {
    // The first run pays for whatever is allocated on first use, so it stays outside both the
    // timing and the count. The body runs once more than the loop counts, and state it captures,
    // such as a counter, has already advanced when timing starts.
    body();
    const long long before = vh::bench::allocationCount();
    for (auto _ : state) body();
    // kAvgIterations divides the difference by the iteration count: 500 allocations over 1000
    // iterations read as 0.5.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(vh::bench::allocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_HasGet(benchmark::State& state) {
    BenchContext ctx;
    BenchEntity& e = ctx.CreateEntity();
    e.ReplaceMoney(1);
    // Both reads go through DoNotOptimize, as the compiler could otherwise drop them for having no
    // visible effect.
    measured(state, [&] {
        benchmark::DoNotOptimize(e.HasComponent(Money));
        benchmark::DoNotOptimize(e.Get<MoneyC>(Money).value);
    });
}
BENCHMARK(BM_HasGet);

// A unique data component replaced every step, watched by N groups and one added-collector.
void BM_ReplaceWatched(benchmark::State& state) {
    BenchContext ctx;
    ctx.GetGroup(Matcher::AllOf({Money}));
    // With argument 3 two more groups watch Money. The entity holds Money alone, so it belongs to
    // the AnyOf group but not to the one that also asks for Ship.
    if (state.range(0) >= 3) {
        ctx.GetGroup(Matcher::AllOf({Money, Ship}));
        ctx.GetGroup(Matcher::AnyOf({Money, Fuel}));
    }
    Collector collector(ctx.GetGroup(Matcher::AllOf({Money})), GroupEvent::Added);
    BenchEntity& e = ctx.CreateEntity();
    // Attaches the component before measuring, so that even the warm-up run is a replacement. The
    // collector is not cleared in this bench, so from here on it already holds the entity.
    e.ReplaceMoney(0);
    long long v = 0;
    measured(state, [&] { e.ReplaceMoney(++v); });
}
BENCHMARK(BM_ReplaceWatched)->Arg(1)->Arg(3);

// As a step sees it: the collector is emptied by its system once per step.
void BM_ReplaceThenClearCollector(benchmark::State& state) {
    BenchContext ctx;
    Collector collector(ctx.GetGroup(Matcher::AllOf({Money})), GroupEvent::Added);
    BenchEntity& e = ctx.CreateEntity();
    long long v = 0;
    measured(state, [&] {
        e.ReplaceMoney(++v);
        // Without the clear the entity would stay collected, and later replacements would not show
        // the cost of collecting it anew.
        collector.ClearCollectedEntities();
    });
}
BENCHMARK(BM_ReplaceThenClearCollector);

void BM_ReplaceIndexed(benchmark::State& state) {
    BenchContext ctx;
    addIndex(ctx);
    Collector collector(ctx.GetGroup(Matcher::AllOf({Position})), GroupEvent::Added);
    BenchEntity& e = ctx.CreateEntity();
    // These entities fill the index with keys (0, 0) to (299, 299), none of which meets the moving
    // entity's keys at x = 1000 and 1001.
    for (int i = 0; i < 300; ++i) ctx.CreateEntity().ReplacePosition({i, i}, 0);
    int x = 0;
    // Visits both keys before anything is counted. The warm-up has x = 1 and writes 1001 again;
    // the timed runs then go 1000, 1001, 1000 and so on, so each of them changes the key.
    e.ReplacePosition({1000, 0}, 0);
    e.ReplacePosition({1001, 0}, 0);
    measured(state, [&] { e.ReplacePosition({1000 + (++x & 1), 0}, 0); });
}
BENCHMARK(BM_ReplaceIndexed);

void BM_FlagToggle(benchmark::State& state) {
    BenchContext ctx;
    Collector collector(ctx.GetGroup(Matcher::AllOf({Blocked})), GroupEvent::Added);
    BenchEntity& e = ctx.CreateEntity();
    bool on = false;
    // The warm-up sets the flag, the first timed run removes it and the next adds it again, so the
    // reported time is the mean of an add and a removal.
    measured(state, [&] { e.isBlocked(on = !on); });
}
BENCHMARK(BM_FlagToggle);

void BM_CreateDestroyFiveComponents(benchmark::State& state) {
    BenchContext ctx;
    ctx.GetGroup(Matcher::AllOf({Money}));
    ctx.GetGroup(Matcher::AllOf({Ship, Fuel}));
    // The entity enters the Money group at ReplaceMoney but the Ship and Fuel group only at
    // AddShip, when both parts are there. Destroy ends each run with no live entity, and e must
    // not be used after it.
    measured(state, [&] {
        BenchEntity& e = ctx.CreateEntity();
        e.ReplaceMoney(1);
        e.ReplacePosition({1, 2}, 0);
        e.AddFuel(2);
        e.AddShip(3);
        e.isCell(true);
        e.Destroy();
    });
}
BENCHMARK(BM_CreateDestroyFiveComponents);

void BM_IndexLookup(benchmark::State& state) {
    BenchContext ctx;
    PositionIndex& index = addIndex(ctx);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) ctx.CreateEntity().ReplacePosition({x, y}, 0);
    }
    const bool hit = state.range(0) != 0;
    int i = 0;
    measured(state, [&] {
        ++i;
        // Hits walk the 1600 filled cells row by row: i = 41 gives (1, 1). Misses use y from -1 to
        // -8, below the grid, so no entity is found.
        const vh::Point key = hit ? vh::Point(i % 40, (i / 40) % 40) : vh::Point(0, -1 - (i & 7));
        benchmark::DoNotOptimize(index.GetEntities(key).size());
    });
}
BENCHMARK(BM_IndexLookup)->ArgName("hit")->Arg(1)->Arg(0);

void BM_GroupIterate1000(benchmark::State& state) {
    BenchContext ctx;
    Group& g = ctx.GetGroup(Matcher::AllOf({Fuel}));
    for (int i = 0; i < 1000; ++i) ctx.CreateEntity().AddFuel(static_cast<float>(i));
    // Kept outside the body so that its capacity is reused after the warm-up; a local vector would
    // allocate in each run.
    std::vector<BenchEntity*> buffer;
    const bool snapshot = state.range(0) != 0;
    measured(state, [&] {
        float sum = 0;
        if (snapshot) {
            g.GetEntities(buffer);
            for (BenchEntity* e : buffer) sum += e->Get<FuelC>(Fuel).value;
        } else {
            // Walks the group itself without a copy, which works here because the body only reads
            // and the group does not change meanwhile.
            for (Entity* e : g) sum += e->Get<FuelC>(Fuel).value;
        }
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_GroupIterate1000)->ArgName("snapshot")->Arg(0)->Arg(1);

// Stores the value so that the delivered call has an effect.
struct NullListener : IAnyMoneyListener {
    long long last = 0;
    void OnAnyMoney(BenchEntity&, long long value) override { last = value; }
};

// One step's event pass: a replaced value delivered to one listener on one carrier.
void BM_EventPassOneListener(benchmark::State& state) {
    BenchContext ctx;
    Systems step;
    // The lambda turns a changed Money component into the interface call, so the system needs no
    // knowledge of OnAnyMoney.
    step.Add<AnyAddedEventSystem<BenchEntity, MoneyC, AnyMoneyListenerC, IAnyMoneyListener>>(
        ctx, Money, AnyMoneyListener,
        [](IAnyMoneyListener& l, BenchEntity& e, const MoneyC& c) { l.OnAnyMoney(e, c.value); });
    NullListener listener;
    // The carrier is a separate entity from e, so the change has to reach a listener that is not
    // on the changed entity. The cast makes the pointer type that of the interface, as the list
    // stores it.
    AddListener<AnyMoneyListenerC>(ctx.CreateEntity(), AnyMoneyListener,
                                   static_cast<IAnyMoneyListener*>(&listener));
    BenchEntity& e = ctx.CreateEntity();
    long long v = 0;
    measured(state, [&] {
        // The replacement comes first, so the Execute in the same run has a change to deliver.
        e.ReplaceMoney(++v);
        step.Execute();
    });
}
BENCHMARK(BM_EventPassOneListener);

}  // namespace

BENCHMARK_MAIN();
