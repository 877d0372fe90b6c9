/*
 * Reacts to TimerStopped in the game context: weeds, spawned with the value 1, get 2 unless
 * pesticides are in force.
 */
#include "simulation/systems/weed_grow_system.h"

#include "simulation/systems/weed_spawn_system.h"

namespace vh {

WeedGrowSystem::WeedGrowSystem(Contexts& contexts)
    : ReactiveSystem(contexts.game(), GameMatcher::TimerStopped()) {}

void WeedGrowSystem::Execute(std::vector<GameEntity*>& entities) {
    if (WeedSpawnSystem::pesticidesInForce()) return;
    for (GameEntity* weed : entities) weed->ReplaceWeed(2);
}

}  // namespace vh
