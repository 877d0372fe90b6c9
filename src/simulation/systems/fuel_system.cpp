#include "simulation/systems/fuel_system.h"

#include "simulation/services.h"
#include "simulation/time_utils.h"

namespace vh {

FuelSystem::FuelSystem(Contexts& contexts, Services& services)
    : services_(services), ships_(contexts.game().GetGroup(GameMatcher::Fuel())) {}

bool FuelSystem::works(GameEntity& ship, bool overflow) {
    if (ship.isOutOfFuel() || ship.isBlocked()) return false;
    if (!ship.hasLinkedBuildings() || !ship.linkedBuildings().entities) return false;
    bool any = false;
    bool room = false;
    for (const GameEntityRef& ref : *ship.linkedBuildings().entities) {
        GameEntity* b = ref.get();
        if (b == nullptr || !b->isEnabled()) continue;
        any = true;
        if (!overflow) break;
        if (!b->hasCollectedBuildingEnergy() || !b->hasBuilding()) continue;
        GameEntity* proto = EntityService::protoOf(b->building().data);
        if (proto == nullptr) continue;
        if (b->collectedBuildingEnergy().collected < proto->buildingProto().warehouse) {
            room = true;
            break;
        }
    }
    return any && (!overflow || room);
}

void FuelSystem::Execute() {
    if (ships_.count() == 0) return;
    const bool overflow = services_.entity.isEnergyOverflow();
    const float delta = static_cast<float>(TimeUtils::DELTA_TIME);
    ships_.GetEntities(snapshot_);
    for (GameEntity* ship : snapshot_) {
        // An erased ship stays until its removal has been shown; it is no longer part of the map.
        if (!ship->isEnabled() || !ship->hasFuel() || ship->isRemoved()) continue;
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
        if (fuel.secondsLeft != left || fuel.working != working) ship->ReplaceFuel(left, working);
    }
    snapshot_.clear();
}

}  // namespace vh
