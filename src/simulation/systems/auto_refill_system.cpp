/*
 * Walks the ships once a step and passes those that are out of fuel and not blocked to the entity
 * service's refillShip. A player's request is enough by itself; without one, the ship's station
 * must have a usable refiller. The step ends early when no ship is out of fuel and none was asked
 * for.
 */
#include "simulation/systems/auto_refill_system.h"

#include "data/design_data.h"
#include "simulation/services.h"

namespace vh {

AutoRefillSystem::AutoRefillSystem(Contexts& contexts, Services& services)
    : contexts_(contexts),
      services_(services),
      outOfFuel_(contexts.game().GetGroup(GameMatcher::OutOfFuel())),
      wanted_(contexts.game().GetGroup(GameMatcher::PlayerWantRefill())) {}

void AutoRefillSystem::Execute() {
    if (GGlobal::robotBuildingType == nullptr) return;
    if (outOfFuel_.count() == 0 && wanted_.count() == 0) return;
    GameContext& game = contexts_.game();
    const auto& ships = GetEntitiesWithBuildingType(game, GGlobal::robotBuildingType);
    if (ships.empty()) return;
    snapshot_ = ships.entities();
    for (GameEntity* ship : snapshot_) {
        if (!ship->isEnabled()) continue;
        const bool wanted = ship->isPlayerWantRefill();
        // Cleared before the checks below, so a request on a ship that cannot be refilled now is
        // dropped instead of firing later.
        if (wanted) ship->isPlayerWantRefill(false);
        // An erased ship is gone for the player even while its removal is still being shown.
        if (ship->isRemoved() || !ship->hasBuilding()) continue;
        if (!ship->isOutOfFuel() || ship->isBlocked()) continue;
        if (wanted) {
            services_.entity.refillShip(*ship);
            continue;
        }
        const GStation* station = ship->hasPosition() ? ship->position().station : nullptr;
        if (station == nullptr) continue;
        const auto& stations = GetEntitiesWithStation(game, station);
        if (stations.empty() || !stations[0]->hasRefiller()) continue;
        GameEntity* refiller = stations[0]->refiller().buildingEntity.get();
        // The refiller building has to be present and working itself; having the component on the
        // station is not enough.
        if (refiller == nullptr || refiller->isBlocked() || refiller->isRemoved()) continue;
        services_.entity.refillShip(*ship);
    }
    snapshot_.clear();
}

}  // namespace vh
