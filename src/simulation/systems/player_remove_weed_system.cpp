/*
 * Flags targeted weeds as removed and then works out afresh whether the building under each one is
 * still blocked. The flag is set before the footprint is tested, so that the test sees the new
 * state.
 */
#include "simulation/systems/player_remove_weed_system.h"

#include "data/records.h"
#include "platform/log.h"
#include "simulation/cell_lookup.h"
#include "simulation/services.h"
#include "simulation/systems/player_remove_obstacle_system.h"

namespace vh {

namespace {

// Level 1 and below costs nothing. At level 2 a worker or paid command takes one tool, say from 3
// to 2; with 0 tools it returns false and the weed stays.
bool removeWeed(GameContext& game, GameEntity& weed, RemoveObstacleType type) {
    const bool free =
        weed.weed().level <= 1 || type == RemoveObstacleType::Ad || type == RemoveObstacleType::RemoveAll;
    if (!free) {
        const int tools = game.weedTools().value;
        if (tools <= 0) return false;
        game.ReplaceWeedTools(tools - 1);
    }
    weed.isRemoved(true);
    return true;
}

}  // namespace

PlayerRemoveWeedSystem::PlayerRemoveWeedSystem(Contexts& contexts, Services& services)
    : PlayerInputSystem(contexts,
                        InputMatcher::AllOf({InputMatcher::InputRemoveWeed(), InputMatcher::ApplyReward()})),
      services_(services) {}

void PlayerRemoveWeedSystem::Execute(std::vector<InputEntity*>& entities) {
    GameContext& game = gameContext();
    for (InputEntity* command : entities) {
        GameEntity* weed =
            command->hasInputTargetEntity() ? command->inputTargetEntity().target.get() : nullptr;
        if (weed == nullptr || weed->isRemoved()) continue;
        if (!weed->hasWeed()) {
            Log::warning("!obstacleEntity.hasWeed");
            continue;
        }
        // The result is not looked at, because the blocked state below is read from the cells and
        // not from this outcome.
        removeWeed(game, *weed, command->inputRemoveWeed().type);
        if (!weed->hasPosition()) continue;
        GameEntity* building = buildingAt(game, weed->position().value);
        if (building == nullptr || !building->hasPosition() || !building->hasBuilding()) continue;
        const Point anchor = building->position().value;
        const GBuilding* data = building->building().data;
        // A building without a row counts as one cell. With size 2 by 3 and anchor (4, 7), the
        // cells (4, 7) to (5, 9) are tested until a weed is found.
        const Point size = data != nullptr ? data->size : Point(1, 1);
        bool blocked = false;
        for (int x = 0; x < size.x && !blocked; ++x) {
            for (int y = 0; y < size.y && !blocked; ++y) {
                blocked = services_.entity.hasWeedAtPosition(anchor + Point(x, y));
            }
        }
        building->isBlocked(blocked);
        services_.economic.setNeedSyncStats();
    }
}

void PlayerRemoveWeedSystem::Cleanup() {
    PlayerInputSystem::Cleanup();
    destroyEngineerSentEvents(gameContext(), engineerEvents_);
}

}  // namespace vh
