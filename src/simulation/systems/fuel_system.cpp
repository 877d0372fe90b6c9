/*
 * Takes DELTA_TIME from the tank of each working ship and raises its OutOfFuel flag when the tank
 * reaches zero. Execute asks the change watch first and returns if no input has changed. While the
 * bank overflows, findRoom then fills room_, which works reads for each ship. Those flags describe
 * the current step, so findRoom has to run before the ship loop.
 */
#include "simulation/systems/fuel_system.h"

#include "simulation/services.h"
#include "simulation/time_utils.h"

namespace vh {

// The watch must list every group that works and findRoom read. An input left out could change
// without waking Execute.
FuelSystem::FuelSystem(Contexts& contexts, Services& services)
    : services_(services),
      ships_(contexts.game().GetGroup(GameMatcher::Fuel())),
      stores_(contexts.game().GetGroup(GameMatcher::CollectedBuildingEnergy())),
      inputs_({&ships_, &stores_, &contexts.game().GetGroup(GameMatcher::OutOfFuel()),
               &contexts.game().GetGroup(GameMatcher::Blocked()),
               &contexts.game().GetGroup(GameMatcher::Removed()),
               &contexts.game().GetGroup(GameMatcher::LinkedBuildings()),
               &contexts.game().GetGroup(GameMatcher::Building()),
               &contexts.game().GetGroup(GameMatcher::BuildingProto()),
               &contexts.economic().GetGroup(EconomicMatcher::EnergyBank()),
               &contexts.economic().GetGroup(EconomicMatcher::Overflow())}) {}

void FuelSystem::findRoom() {
    // Clearing keeps the length and drops the last step's flags, so a store that has since gone
    // reads as having no room.
    room_.assign(room_.size(), 0);
    for (ecs::Entity* raw : stores_) {
        auto* b = static_cast<GameEntity*>(raw);
        const auto id = static_cast<size_t>(b->objectId());
        // Ids index the table directly: with 4 slots, id 9 grows it to 10 and the new slots start
        // at 0.
        if (id >= room_.size()) room_.resize(id + 1, 0);
        if (!b->hasBuilding()) continue;
        const GameEntity* proto = EntityService::protoOf(b->building().data);
        if (proto == nullptr) continue;
        room_[id] = b->collectedBuildingEnergy().collected < proto->buildingProto().warehouse ? 1 : 0;
    }
}

bool FuelSystem::works(GameEntity& ship, bool overflow) const {
    if (ship.isOutOfFuel() || ship.isBlocked()) return false;
    if (!ship.hasLinkedBuildings() || !ship.linkedBuildings().entities) return false;
    bool any = false;
    for (const GameEntityRef& ref : *ship.linkedBuildings().entities) {
        GameEntity* b = ref.get();
        if (b == nullptr || !b->isEnabled()) continue;
        any = true;
        if (!overflow) break;
        // A building without a store of its own has no room.
        const auto id = static_cast<size_t>(b->objectId());
        if (id < room_.size() && room_[id] != 0) return true;
    }
    // Under overflow, getting here means no served building had room, so the ship idles.
    return any && !overflow;
}

void FuelSystem::Execute() {
    if (ships_.count() == 0) return;
    if (!inputs_.needsRun(TimeUtils::DELTA_TIME)) return;
    const bool overflow = services_.entity.isEnergyOverflow();
    const float delta = static_cast<float>(TimeUtils::DELTA_TIME);
    // Nothing in the loop changes a store or a prototype, so the room found here holds for it.
    if (overflow) findRoom();
    ships_.GetEntities(snapshot_);
    for (GameEntity* ship : snapshot_) {
        // An erased ship stays until its removal has been shown; it is no longer part of the map.
        if (!ship->isEnabled() || !ship->hasFuel() || ship->isRemoved()) continue;
        // Decided before burning: a ship that empties its tank in this step is still stored as
        // working, and a later run stores false.
        const bool working = works(*ship, overflow);
        float left = ship->fuel().secondsLeft;
        if (working) {
            left -= delta;
            if (left <= 0.0f) {
                ship->isOutOfFuel(true);
                services_.entity.updateShipFactories(*ship);
                left = 0.0f;
            }
        }
        const FuelComponent& fuel = ship->fuel();
        // ships_ is itself a watched input, so writing unchanged values could keep waking the
        // watch for idle ships.
        if (fuel.secondsLeft != left || fuel.working != working) ship->ReplaceFuel(left, working);
    }
    snapshot_.clear();
}

}  // namespace vh
