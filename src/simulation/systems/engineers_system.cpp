/*
 * Handles stopped timers on obstacles: damageObstacle makes the strike, and returnEngineer is
 * called only when that gives false, so no engineer is returned twice.
 */
#include "simulation/systems/engineers_system.h"

#include "simulation/services.h"

namespace vh {

EngineersSystem::EngineersSystem(Contexts& contexts, Services& services)
    : ReactiveSystem(contexts.game(), GameMatcher::TimerStopped()), services_(services) {}

void EngineersSystem::Execute(std::vector<GameEntity*>& entities) {
    for (GameEntity* obstacle : entities) {
        if (!services_.entity.damageObstacle(*obstacle, false)) services_.entity.returnEngineer(*obstacle);
    }
}

}  // namespace vh
