// What the generated model costs inside one simulation step: a unique replacement delivered to a
// listener, the event features when nothing changed, unique-flag writes and index lookups.
#include <benchmark/benchmark.h>

#include "model/event_systems.h"
#include "model/model.h"
#include "model/remove_events_systems.h"

namespace vh {
namespace {

class MoneyListener : public IAnyMoneyListener {
  public:
    // DoNotOptimize counts as a use of the value, so the compiler cannot drop the read of it in
    // this otherwise empty callback.
    void OnAnyMoney(EconomicEntity&, const EngNotation& value) override { benchmark::DoNotOptimize(value); }
};

struct AllEventSystems {
    explicit AllEventSystems(Contexts& c)
        : game(c), economic(c), input(c), other(c), removal(c), removalOther(c) {}
    // The two removal systems run last, after the four event features have had their turn on the
    // same contexts.
    void Execute() {
        game.Execute();
        economic.Execute();
        input.Execute();
        other.Execute();
        removal.Execute();
        removalOther.Execute();
    }
    GameEventSystems game;
    EconomicEventSystems economic;
    InputEventSystems input;
    OtherEventSystems other;
    RemoveEventsSystem removal;
    RemoveEventsSystemOther removalOther;
};

void BM_ReplaceMoneyAndDeliver(benchmark::State& state) {
    Contexts contexts;
    EconomicEventSystems feature(contexts);
    MoneyListener listener;
    contexts.economic().CreateEntity().AddAnyMoneyListener(&listener);
    // Money is set once up front, so every timed ReplaceMoney finds a value to replace. From the
    // second round on, the old and new values are both EngNotation(2, 3).
    contexts.economic().SetMoney(EngNotation(1, 0));
    const EngNotation value(2, 3);
    for (auto _ : state) {
        contexts.economic().ReplaceMoney(value);
        feature.Execute();
    }
}
BENCHMARK(BM_ReplaceMoneyAndDeliver);

void BM_EventPassWithNothingChanged(benchmark::State& state) {
    Contexts contexts;
    AllEventSystems systems(contexts);
    for (auto _ : state) systems.Execute();
}
BENCHMARK(BM_EventPassWithNothingChanged);

void BM_UniqueFlagSetAndClear(benchmark::State& state) {
    Contexts contexts;
    // Each round ends with the flag cleared, so the next one starts with a real change again; one
    // iteration times two writes.
    for (auto _ : state) {
        contexts.other().isResumingGame(true);
        contexts.other().isResumingGame(false);
    }
}
BENCHMARK(BM_UniqueFlagSetAndClear);

void BM_PositionLookup(benchmark::State& state) {
    Contexts contexts;
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 15; ++y) contexts.game().CreateEntity().AddPosition(Point(x, y), nullptr);
    }
    int i = 0;
    for (auto _ : state) {
        // Both remainders stay inside the 20 by 15 grid filled above, so every lookup hits: i = 37
        // asks for (17, 7). The pair repeats after 60 rounds, so 60 of the 300 points are asked
        // for.
        benchmark::DoNotOptimize(GetEntitiesWithPosition(contexts.game(), Point(i % 20, i % 15)).size());
        ++i;
    }
}
BENCHMARK(BM_PositionLookup);

void BM_ReplacePositionMovesIndexKey(benchmark::State& state) {
    Contexts contexts;
    GameEntity& e = contexts.game().CreateEntity();
    e.AddPosition(Point(0, 0), nullptr);
    int i = 0;
    // x runs 1, 2, up to 7, then 0 again. Incrementing before the mask makes the first write go
    // from 0 to 1, so no round writes the key the entity already has.
    for (auto _ : state) e.ReplacePosition(Point(++i & 7, 0), nullptr);
}
BENCHMARK(BM_ReplacePositionMovesIndexKey);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
