/*
 * Builds the level's systems and hands them to the feature list in slot order, whatever order they
 * are constructed in. The constructor calls put() for each system, which files it under its slot
 * and notes whether its clean-up has to be called. finish() then joins the systems to the list and
 * sorts the clean-up lists to match. Execution stays with the list, while Cleanup() walks one of
 * two shorter lists, chosen by whether Input entities exist. The slot table holds plain pointers
 * for lookup; ownership passes through pending_ into the list.
 */
#include "simulation/map_systems.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "model/event_systems.h"
#include "model/remove_events_systems.h"
#include "simulation/change_watch.h"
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

namespace {

// Whether T, or a class between it and ecs::System, has a clean-up phase of its own.
template <class T>
constexpr bool ownCleanup = !std::is_same_v<decltype(&T::Cleanup), void (ecs::System::*)()>;

// The event features hold only the entity framework's event systems, none of which has a clean-up
// phase; their list's own clean-up would only walk them. One of each kind stands for its kind.
template <class T>
constexpr bool eventFeature =
    std::is_same_v<T, GameEventSystems> || std::is_same_v<T, EconomicEventSystems> ||
    std::is_same_v<T, InputEventSystems> || std::is_same_v<T, OtherEventSystems>;
// put() leaves the event features out of the clean-up lists, so a clean-up added to one of these
// systems would silently never run. The three asserts turn that into a build error.
static_assert(!ownCleanup<AnyCellEventSystem>, "any-added event systems have no clean-up");
static_assert(!ownCleanup<AnyBuildingRemovedEventSystem>, "any-removed event systems have no clean-up");
static_assert(!ownCleanup<AscensionAvailableEventSystem>, "self-added event systems have no clean-up");

// A player command system whose clean-up is the base's alone (destroying its Input entities).
template <class T>
constexpr bool plainCommandCleanup = std::is_same_v<decltype(&T::Cleanup), void (PlayerInputSystem::*)()>;

}  // namespace

// Ownership waits in pending_ until finish(), because a system may be made before the one that
// runs ahead of it. Arguments are forwarded to the constructor of T. A bad or repeated slot throws
// before anything is built.
template <class T, class... Args>
T& MapSystems::put(Slot at, Args&&... args) {
    const int number = static_cast<int>(at);
    // The range is tested first, so the array is indexed only with 0 to kSlots - 1.
    if (number < 1 || number > kSlots || slots_[static_cast<size_t>(number - 1)] != nullptr) {
        throw std::logic_error("map systems slot " + std::to_string(number) + " is taken or out of range");
    }
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T& system = *made;
    slots_[static_cast<size_t>(number - 1)] = &system;
    // When T does not declare Cleanup itself, &T::Cleanup has the type of the base that does. That
    // is how the traits tell an inherited clean-up from an own one without creating an object.
    if constexpr (ownCleanup<T> && !eventFeature<T>) {
        // A system outside the PlayerInputSystem family is never plain, so it lands in both lists.
        // A command system with a Cleanup of its own does too, since it may do more than destroy
        // Input entities.
        constexpr bool plain = std::is_base_of_v<PlayerInputSystem, T> && plainCommandCleanup<T>;
        cleanups_.push_back(&system);
        if constexpr (!plain) cleanupsWithoutInput_.push_back(&system);
    }
    // Moving the unique_ptr leaves the object where it is, so the pointers already stored in
    // slots_ and the clean-up lists stay valid.
    pending_[static_cast<size_t>(number - 1)] = std::move(made);
    return system;
}

// Walking pending_ from index 0 is what gives the list its slot order. The moved-from entries are
// left null, and a slot that was not filled is passed over.
void MapSystems::finish() {
    for (auto& system : pending_) {
        if (system) Add(std::move(system));
    }
    // In slot order, as the list runs them.
    const auto bySlot = [this](std::vector<ecs::System*>& systems) {
        // The order comes from walking slots_ and keeping the systems found in the given list, so
        // no system needs to know its own number. An empty slot matches nothing, as the lists hold
        // no null pointers.
        std::vector<ecs::System*> ordered;
        for (ecs::System* system : slots_) {
            if (std::find(systems.begin(), systems.end(), system) != systems.end()) ordered.push_back(system);
        }
        systems.swap(ordered);
    };
    // put() appended in construction order. AutoSendTrain is built first but has slot 2, so
    // without this step its clean-up, if it has one, would come before that of Tutorial in slot 1.
    bySlot(cleanups_);
    bySlot(cleanupsWithoutInput_);
}

void MapSystems::Cleanup() {
    // With no Input entity there is none for a plain command clean-up to destroy.
    const bool noInput = input_->count() == 0 && ChangeWatch::skipping;
    // The list is chosen once, before the first clean-up runs, so Input entities destroyed or
    // created along the way do not change which systems are called. With ChangeWatch::skipping
    // off, the full list runs even when there are no Input entities.
    for (ecs::System* system : noInput ? cleanupsWithoutInput_ : cleanups_) system->Cleanup();
}

// A new system needs a Slot value at its place in the step and a put() here; the position of the
// put() line does not affect when it runs. input_ keeps the address of the input context, so
// contexts must outlive this object.
MapSystems::MapSystems(Contexts& contexts, Services& services, StaticDatabase* db,
                       const std::shared_ptr<PlayerSave>& save)
    : Feature("MapSystems"), input_(&contexts.input()) {
    put<AutoSendTrainSystem>(Slot::AutoSendTrain, contexts);
    tutorial_ = &put<TutorialSystem>(Slot::Tutorial, contexts, services);
    put<TimersSystem>(Slot::Timers, contexts, services);
    put<StoreItemRemoveSystem>(Slot::StoreItemRemove, contexts);
    put<AdRewardSystem>(Slot::AdReward, contexts);
    put<StoreSystem>(Slot::Store, contexts, services);
    put<WeedSpawnSystem>(Slot::WeedSpawn, contexts, services);
    put<WeedGrowSystem>(Slot::WeedGrow, contexts);
    put<AutoRefillSystem>(Slot::AutoRefill, contexts, services);
    put<FuelSystem>(Slot::Fuel, contexts, services);
    put<FactoryProductionSystem>(Slot::FactoryProduction, contexts, services, db);
    put<EngineersSystem>(Slot::Engineers, contexts, services);
    put<GoalSystem>(Slot::Goals, contexts);
    put<PlayerBuildSystem>(Slot::Build, contexts, services);
    put<PlayerExtendMapSystem>(Slot::ExtendMap, contexts);
    put<PlayerEraseSystem>(Slot::Erase, contexts, services, db);
    put<PlayerSellEnergySystem>(Slot::SellEnergy, contexts, services);
    put<PlayerRefillSystem>(Slot::Refill, contexts, services);
    put<PlayerCollectBuildingRewardSystem>(Slot::CollectBuildingReward, contexts, services, db);
    put<PlayerBuyResearchSystem>(Slot::BuyResearch, contexts, services, db);
    put<PlayerBuyUpgradeSystem>(Slot::BuyUpgrade, contexts, services, db);
    put<PlayerCheatSystem>(Slot::Cheat, contexts);
    put<PlayerRemoveObstacleSystem>(Slot::RemoveObstacle, contexts, services);
    put<PlayerRemoveWeedSystem>(Slot::RemoveWeed, contexts, services);
    put<PlayerSetSkinSystem>(Slot::SetSkin, contexts);
    put<PlayerAscensionSystem>(Slot::Ascension, contexts, services, db);
    put<CreateGameSystem>(Slot::CreateGame, contexts, services, db, save);
    put<SyncStatsSystem>(Slot::SyncStats, contexts, services);
    put<CalculateBalanceSystem>(Slot::CalculateBalance, contexts, services);
    put<SaveGameSystem>(Slot::SaveGame, contexts, services);
    put<GameEventSystems>(Slot::GameEvents, contexts);
    put<EconomicEventSystems>(Slot::EconomicEvents, contexts);
    put<InputEventSystems>(Slot::InputEvents, contexts);
    put<OtherEventSystems>(Slot::OtherEvents, contexts);
    put<RemoveEventsSystem>(Slot::RemoveEvents, contexts);
    put<RemoveEventsSystemOther>(Slot::RemoveEventsOther, contexts);
    // Has to follow the last put(): a system made later would stay in pending_ and never be
    // executed.
    finish();
}

ecs::System* MapSystems::slot(Slot which) const {
    return slot(static_cast<int>(which));
}

// Slot numbers start at 1 while the array starts at 0, so slot 1 is read from index 0. Both 0 and
// kSlots + 1 give nullptr.
ecs::System* MapSystems::slot(int number) const {
    if (number < 1 || number > kSlots) return nullptr;
    return slots_[static_cast<size_t>(number - 1)];
}

}  // namespace vh
