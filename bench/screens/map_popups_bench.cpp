// The tap-to-picture time of each map popup over a booted level1 (its push, the first frame and,
// for the obstacle popup, the fixed step that writes its texts), and the per-frame update of the
// popups that follow the map camera, with the allocations it makes: keeping a popup by its cell
// while the camera moves must allocate nothing. The budget for an opening is one frame, 16 ms.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "data/records.h"
#include "presentation/npc.h"
#include "screens/obstacle_popups.h"
#include "screens/offer_popups.h"
#include "screens/states.h"
#include "simulation/entity_links.h"
#include "support/allocation_count.h"
#include "support/saved_level.h"
#include "support/screen_harness.h"
#include "values/cell_position_utils.h"

namespace vh {
namespace {

class BenchRootState : public GameState<> {};

struct Popups {
    test::ScreenHarness h;
    ScopedPlatform levelPlatform;
    test::SavedLevel level;
    GameEntity* rock = nullptr;
    GameEntity* weed = nullptr;
    presentation::Npc* driver = nullptr;
    const GUpgrade* upgrade = nullptr;

    Popups() {
        level.bootNewGame("level1");
        h.addUI<ObstaclesPopupUI>("ObstaclesPopupUI");
        h.addUI<WeedPopupUI>("WeedPopupUI");
        h.addUI<DriverPopupUI>("DriverPopupUI");
        h.addUI<WatchAdUI>("WatchAdUI");
        h.addUI<EconomyWarningUI>("EconomyWarningUI");
        h.addUI<AscensionUI>("AscensionUI");
        States::Instance().AddState(std::make_unique<BenchRootState>());
        States::Instance().StartFrom("BenchRootState");
        GameContext& game = level.contexts().game();
        game.ReplaceTools(3);
        game.ReplaceEngineers(1, 3);
        for (ecs::Entity* raw : game.GetGroup(GameMatcher::Obstacle())) {
            auto* e = static_cast<GameEntity*>(raw);
            if (!rock && e->hasCell() && e->hasPosition()) rock = e;
        }
        GameEntity* cell = level.logic().getFreeCellsList().front();
        weed = &game.CreateEntity();
        weed->AddWeed(3);
        weed->AddPosition(cell->position().value, cell->position().station);
        driver =
            h.engine.scene().create("Driver")->addComponent<presentation::Npc>(presentation::NpcType::Driver);
        for (const GUpgrade* u : GUpgrade::items())
            if (!upgrade && linkedEntity<GameEntity>(u->upgradeEntity)) upgrade = u;
        EconomicEntity* bank = level.contexts().economic().energyBankEntity();
        bank->ReplaceOverflow(EngNotation(50, 0));
        h.frame();
    }
    // The screens' listener carriers live in the level's contexts: the stack goes first.
    ~Popups() { States::reset(); }

    // One opening and the frame that draws it; then closed again outside the measurement.
    void openOnce(benchmark::State& state, const std::function<void()>& open) {
        for (auto _ : state) {
            open();
            h.frame();
            state.PauseTiming();
            States::Pop();
            h.frame();
            state.ResumeTiming();
        }
    }
};

void BM_OpenObstaclePopup(benchmark::State& state) {
    Popups p;
    p.openOnce(state, [&] { ObstaclesPopupState::open(p.rock->position().value); });
}
BENCHMARK(BM_OpenObstaclePopup)->Unit(benchmark::kMillisecond);

void BM_OpenWeedPopup(benchmark::State& state) {
    Popups p;
    p.openOnce(state, [&] { WeedPopupState::open(*p.weed); });
}
BENCHMARK(BM_OpenWeedPopup)->Unit(benchmark::kMillisecond);

void BM_OpenDriverPopup(benchmark::State& state) {
    Popups p;
    p.openOnce(state, [&] { DriverPopupState::open(*p.driver); });
}
BENCHMARK(BM_OpenDriverPopup)->Unit(benchmark::kMillisecond);

void BM_OpenUpgradeOffer(benchmark::State& state) {
    Popups p;
    p.openOnce(state, [&] { WatchAdState::open(*p.upgrade); });
}
BENCHMARK(BM_OpenUpgradeOffer)->Unit(benchmark::kMillisecond);

void BM_OpenEconomyWarning(benchmark::State& state) {
    Popups p;
    p.openOnce(state, [] { EconomyWarningState::open(); });
}
BENCHMARK(BM_OpenEconomyWarning)->Unit(benchmark::kMillisecond);

void BM_OpenAscension(benchmark::State& state) {
    Popups p;
    p.openOnce(state, [] { AscensionState::open(); });
}
BENCHMARK(BM_OpenAscension)->Unit(benchmark::kMillisecond);

// The popups' update while the map camera moves: the obstacle popup by its cell and the driver
// popup by the driver with a running driver's clock, each frame's step of the camera alternating.
void BM_FollowCamera(benchmark::State& state) {
    Popups p;
    const bool driver = state.range(0) == 1;
    if (driver) {
        EconomicContext& economic = p.level.contexts().economic();
        const StoreModifiersComponent m = economic.storeModifiers();
        economic.ReplaceStoreModifiers(m.transportBoost, m.buildingsBoost, m.scienceBoost, m.premiumBoost,
                                       600);
        DriverPopupState::open(*p.driver);
    } else {
        ObstaclesPopupState::open(p.rock->position().value);
    }
    p.h.frame();
    BaseWindow* window = nullptr;
    if (driver) {
        window = States::State<DriverPopupState>()->ui->window.get();
    } else {
        window = States::State<ObstaclesPopupState>()->ui->window.get();
    }
    Camera& camera = p.h.engine.mapCamera();
    const Vec3 at = camera.position();
    long long allocations = 0;
    int i = 0;
    for (auto _ : state) {
        camera.setPosition({at.x + ((++i & 1) ? 0.05f : -0.05f), at.y, at.z});
        const long long before = bench::allocationCount();
        window->updateAction();
        allocations += bench::allocationCount() - before;
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FollowCamera)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
