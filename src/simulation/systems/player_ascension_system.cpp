/*
 * Turns a step's ascension commands into one increment, records the current level's id and
 * withdraws the offer. The command list itself is not read.
 */
#include "simulation/systems/player_ascension_system.h"

#include "simulation/entity_service.h"
#include "simulation/services.h"

namespace vh {

PlayerAscensionSystem::PlayerAscensionSystem(Contexts& contexts, Services& services, StaticDatabase* db)
    : PlayerInputSystem(contexts, InputMatcher::InputAscension()), services_(services), db_(db) {}

void PlayerAscensionSystem::Execute(std::vector<InputEntity*>& /*entities*/) {
    OtherContext& other = otherContext();
    const int value = other.hasAscension() ? other.ascension().value : 0;
    // A missing count reads as 0, so the first ascension writes 1.
    other.ReplaceAscension(value + 1);
    // Without a level row there is no id to record, but the count still rises.
    const OtherEntity* level = other.currentMapLevelEntity();
    if (level != nullptr && level->hasMapLevel() && level->mapLevel().data != nullptr)
        services_.entity.markAscended(level->mapLevel().data->id);
    // The next ascension waits until the goals are met again.
    gameContext().ReplaceAscensionAvailable(false);
    other.isNeedSaveGame(true);
}

}  // namespace vh
