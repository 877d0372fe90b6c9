#pragma once
// The level's systems in the order one step runs them, one system to a slot.
#include <array>
#include <memory>
#include <vector>

#include "ecs/systems.h"
#include "model/contexts.h"
#include "model/feature.h"

namespace vh {

class Services;
class StaticDatabase;
class PlayerSave;
class TutorialSystem;

class MapSystems final : public Feature {
  public:
    // The slots in step order. Commands come after production, fuel and goals; the statistics
    // sync after every command, so a change a command requests shows in the same step's income;
    // the save after the income; the listeners after all of it.
    enum class Slot : int {
        Tutorial = 1,
        AutoSendTrain,
        Timers,
        StoreItemRemove,
        AdReward,
        Store,
        WeedSpawn,
        WeedGrow,
        AutoRefill,
        Fuel,
        FactoryProduction,
        Engineers,
        Goals,
        Build,
        ExtendMap,
        Erase,
        SellEnergy,
        Refill,
        CollectBuildingReward,
        BuyResearch,
        BuyUpgrade,
        Cheat,
        RemoveObstacle,
        RemoveWeed,
        SetSkin,
        Ascension,
        CreateGame,
        SyncStats,
        CalculateBalance,
        SaveGame,
        GameEvents,
        EconomicEvents,
        InputEvents,
        OtherEvents,
        // The event entities of the step go last, after every listener has heard them.
        RemoveEvents,
        RemoveEventsOther,
    };
    static constexpr int kSlots = static_cast<int>(Slot::RemoveEventsOther);

    MapSystems(Contexts& contexts, Services& services, StaticDatabase* db,
               const std::shared_ptr<PlayerSave>& save);

    // The system in a slot.
    ecs::System* slot(Slot which) const;
    // The same by slot number (1 to kSlots); nullptr outside them.
    ecs::System* slot(int number) const;
    TutorialSystem* tutorial() const { return tutorial_; }

    // The execute phase is the list's own: every system in slot order, a reactive system (every
    // player command system is one) passed over while it has nothing collected.
    // The clean-up phase of the systems that have one, in slot order; the rest are not called,
    // nor a command system whose clean-up only destroys Input entities while there are none.
    void Cleanup() override;

  private:
    // Systems are built in any order and joined to the list in slot order.
    template <class T, class... Args>
    T& put(Slot at, Args&&... args);
    void finish();

    std::array<ecs::System*, kSlots> slots_{};
    std::array<std::unique_ptr<ecs::System>, kSlots> pending_{};
    std::vector<ecs::System*> cleanups_;
    // The same without the command systems whose clean-up only destroys Input entities.
    std::vector<ecs::System*> cleanupsWithoutInput_;
    ecs::Context* input_ = nullptr;
    TutorialSystem* tutorial_ = nullptr;
};

}  // namespace vh
