#include "simulation/map_systems.h"

#include <stdexcept>
#include <string>

#include "model/event_systems.h"
#include "model/remove_events_systems.h"
#include "simulation/save/create_game_system.h"
#include "simulation/save/save_game_system.h"
#include "simulation/services.h"
#include "simulation/systems/ad_reward_system.h"
#include "simulation/systems/auto_refill_system.h"
#include "simulation/systems/auto_send_train_system.h"
#include "simulation/systems/economy_systems.h"
#include "simulation/systems/engineers_system.h"
#include "simulation/systems/factory_production_system.h"
#include "simulation/systems/fuel_system.h"
#include "simulation/systems/goal_system.h"
#include "simulation/systems/player_ascension_system.h"
#include "simulation/systems/player_build_system.h"
#include "simulation/systems/player_buy_research_system.h"
#include "simulation/systems/player_buy_upgrade_system.h"
#include "simulation/systems/player_cheat_system.h"
#include "simulation/systems/player_collect_building_reward_system.h"
#include "simulation/systems/player_erase_system.h"
#include "simulation/systems/player_extend_map_system.h"
#include "simulation/systems/player_refill_system.h"
#include "simulation/systems/player_remove_obstacle_system.h"
#include "simulation/systems/player_remove_weed_system.h"
#include "simulation/systems/player_sell_energy_system.h"
#include "simulation/systems/player_set_skin_system.h"
#include "simulation/systems/store_item_remove_system.h"
#include "simulation/systems/store_system.h"
#include "simulation/systems/timers_system.h"
#include "simulation/systems/tutorial_system.h"
#include "simulation/systems/weed_grow_system.h"
#include "simulation/systems/weed_spawn_system.h"

namespace vh {

template <class T, class... Args>
T& MapSystems::put(int number, Args&&... args) {
    if (number < 1 || number > kSlots || slots_[static_cast<size_t>(number - 1)] != nullptr) {
        throw std::logic_error("map systems slot " + std::to_string(number) + " is taken or out of range");
    }
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& system = *made;
    slots_[static_cast<size_t>(number - 1)] = &system;
    pending_[static_cast<size_t>(number - 1)] = std::move(made);
    return system;
}

void MapSystems::finish() {
    for (auto& system : pending_) {
        if (system) Add(std::move(system));
    }
}

// Slots in step order:
//   1 tutorial, 2 automatic train dispatch, 3 timers, 4 store item removal, 5 advertisement
//   rewards, 6 store, 7 weed spawn, 8 weed growth, 9 automatic refill, 10 fuel, 11 factory
//   production, 12 engineers, 13 goals, 14 build, 15 extend map, 16 erase, 17 sell energy,
//   18 refill, 19 collect building reward, 20 buy research, 21 buy upgrade, 22 cheats, 23 remove
//   obstacle, 24 remove weed, 25 set skin, 26 ascension, 27 level creation, 28 statistics sync,
//   29 balance, 30 save, 31-34 event delivery (game, economic, input, other), 35-36 removal of
//   event entities (game, other).
// Commands come after production, fuel and goals; the sync after every command, so a change it
// requests shows in the same step's income; the save after the income; listeners after all.
MapSystems::MapSystems(Contexts& contexts, Services& services, StaticDatabase* db,
                       std::shared_ptr<PlayerSave> save)
    : Feature("MapSystems") {
    put<AutoSendTrainSystem>(2, contexts);
    put<TutorialSystem>(1, contexts, services);
    put<TimersSystem>(kTimers, contexts, services);
    put<StoreItemRemoveSystem>(4, contexts);
    put<AdRewardSystem>(5, contexts);
    put<StoreSystem>(6, contexts, services);
    put<WeedSpawnSystem>(7, contexts, services);
    put<WeedGrowSystem>(8, contexts);
    put<AutoRefillSystem>(9, contexts, services);
    put<FuelSystem>(10, contexts, services);
    put<FactoryProductionSystem>(11, contexts, services, db);
    put<EngineersSystem>(12, contexts, services);
    put<GoalSystem>(13, contexts);
    put<PlayerBuildSystem>(14, contexts, services);
    put<PlayerExtendMapSystem>(15, contexts);
    put<PlayerEraseSystem>(16, contexts, services, db);
    put<PlayerSellEnergySystem>(17, contexts);
    put<PlayerRefillSystem>(18, contexts, services);
    put<PlayerCollectBuildingRewardSystem>(19, contexts, services, db);
    put<PlayerBuyResearchSystem>(20, contexts, services, db);
    put<PlayerBuyUpgradeSystem>(21, contexts, services, db);
    put<PlayerCheatSystem>(22, contexts);
    put<PlayerRemoveObstacleSystem>(23, contexts, services);
    put<PlayerRemoveWeedSystem>(24, contexts, services);
    put<PlayerSetSkinSystem>(25, contexts);
    put<PlayerAscensionSystem>(26, contexts, services, db);
    put<CreateGameSystem>(kCreateGame, contexts, services, db, save);
    put<SyncStatsSystem>(kSyncStats, contexts, services);
    put<CalculateBalanceSystem>(kCalculateBalance, contexts, services);
    put<SaveGameSystem>(kSaveGame, contexts, services);
    put<GameEventSystems>(31, contexts);
    put<EconomicEventSystems>(32, contexts);
    put<InputEventSystems>(33, contexts);
    put<OtherEventSystems>(34, contexts);
    put<RemoveEventsSystem>(35, contexts);
    put<RemoveEventsSystemOther>(kRemoveEventsOther, contexts);
    finish();
}

ecs::System* MapSystems::slot(int number) const {
    if (number < 1 || number > kSlots) return nullptr;
    return slots_[static_cast<size_t>(number - 1)];
}

}  // namespace vh
