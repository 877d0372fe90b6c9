/*
 * Applies removal commands to their target obstacles. A worker command sends an engineer for the
 * time that engineerSeconds reads from the design, while the other types call damageObstacle
 * straight away. Cleanup destroys the commands first and then the engineer events, through a
 * function shared with the weed system.
 */
#include "simulation/systems/player_remove_obstacle_system.h"

#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/services.h"

namespace vh {

PlayerRemoveObstacleSystem::PlayerRemoveObstacleSystem(Contexts& contexts, Services& services)
    : PlayerInputSystem(
          contexts, InputMatcher::AllOf({InputMatcher::InputRemoveObstacle(), InputMatcher::ApplyReward()})),
      services_(services) {}

// The working time is the lifetime of the prototype cut to whole seconds, so 12.9 gives 12. Zero
// is a valid time; only a negative result means that nobody can go.
int PlayerRemoveObstacleSystem::engineerSeconds(GameContext& game) {
    if (!game.hasEngineers()) {
        Log::warning("no engineers building to send an engineer from");
        return -1;
    }
    if (game.engineers().free <= 0) {
        Log::warning("no free engineer to send");
        return -1;
    }
    const GBuilding* row = GBuilding::find("engineers1");
    GameEntity* proto = EntityService::protoOf(row);
    if (proto == nullptr) {
        Log::error("no engineers1 building to take the working time from");
        return -1;
    }
    return static_cast<int>(proto->buildingProto().lifetimeSeconds);
}

void PlayerRemoveObstacleSystem::Execute(std::vector<InputEntity*>& entities) {
    GameContext& game = gameContext();
    for (InputEntity* command : entities) {
        GameEntity* target =
            command->hasInputTargetEntity() ? command->inputTargetEntity().target.get() : nullptr;
        // An earlier command may already have removed the target. Such a command is dropped before
        // a tool or an engineer is used.
        if (target == nullptr || target->isRemoved() || !target->hasObstacle()) continue;
        switch (command->inputRemoveObstacle().type) {
            case RemoveObstacleType::Worker: {
                if (target->hasTimer()) {
                    // Sending would only log that an engineer is there already; no engineer is taken.
                    services_.entity.SendEngineerSec(*target, 0);
                    break;
                }
                const int seconds = engineerSeconds(game);
                if (seconds >= 0) services_.entity.SendEngineerSec(*target, seconds);
                break;
            }
            case RemoveObstacleType::Ad:
                services_.entity.damageObstacle(*target, false);
                break;
            case RemoveObstacleType::RemoveAll:
                services_.entity.damageObstacle(*target, true);
                break;
            case RemoveObstacleType::Paid:
                // Each paid command checks the count that the one before it left, and with no tool
                // the obstacle stays as it is.
                if (game.tools().value > 0) {
                    services_.entity.damageObstacle(*target, false);
                    game.ReplaceTools(game.tools().value - 1);
                }
                break;
        }
    }
}

void PlayerRemoveObstacleSystem::Cleanup() {
    PlayerInputSystem::Cleanup();
    destroyEngineerSentEvents(gameContext(), engineerEvents_);
}

// Each caller passes its own pointer, so each system keeps its own cached group. The entities are
// copied out first because Destroy changes the group.
void destroyEngineerSentEvents(GameContext& game, ecs::Group*& events) {
    if (events == nullptr) events = &game.GetGroup(GameMatcher::EngineerSentEvent());
    if (events->count() == 0) return;
    std::vector<GameEntity*> list;
    events->GetEntities(list);
    for (GameEntity* e : list) {
        if (e->isEnabled()) e->Destroy();
    }
}

}  // namespace vh
