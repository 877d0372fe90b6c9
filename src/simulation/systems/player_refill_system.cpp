/*
 * Resolves each refill command from its cell to a building link, from there to the building, and
 * calls refillShip only if that building has fuel, is not removed and has a prototype with a
 * positive lifetime.
 */
#include "simulation/systems/player_refill_system.h"

#include <algorithm>

#include "platform/log.h"
#include "simulation/services.h"

namespace vh {

PlayerRefillSystem::PlayerRefillSystem(Contexts& contexts, Services& services)
    : PlayerInputSystem(contexts, InputMatcher::InputRefill()), services_(services) {}

void PlayerRefillSystem::Execute(std::vector<InputEntity*>& entities) {
    for (InputEntity* command : entities) {
        const Point pos = command->inputRefill().pos;
        GameEntity* link = nullptr;
        for (GameEntity* e : GetEntitiesWithPosition(gameContext(), pos)) {
            if (e->hasBuildingLink()) {
                link = e;
                break;
            }
        }
        if (link == nullptr) continue;
        GameEntity* ship = link->buildingLink().value.get();
        // Two commands can reach one ship through different linked cells. It is marked before the
        // fuel check, so a wrong target also logs its warning once per batch.
        if (ship == nullptr || std::find(handled_.begin(), handled_.end(), ship) != handled_.end()) continue;
        handled_.push_back(ship);
        // Only ships carry fuel; refilling anything else would turn it into one.
        if (!ship->hasFuel() || ship->isRemoved()) {
            Log::warningF("refill of a building that is not a ship at {0}", pos);
            continue;
        }
        GameEntity* proto = ship->hasBuilding() ? EntityService::protoOf(ship->building().data) : nullptr;
        if (proto != nullptr && proto->buildingProto().lifetimeSeconds > 0.0f)
            services_.entity.refillShip(*ship);
    }
    // Emptied so that the next batch can refill the same ships.
    handled_.clear();
}

}  // namespace vh
