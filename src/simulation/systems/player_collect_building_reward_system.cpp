/*
 * Moves the energy stored in the named buildings into money. Each position is resolved to its
 * building, whose store is emptied as its content joins a local balance, and collected_ keeps a
 * building from being handled twice.
 */
#include "simulation/systems/player_collect_building_reward_system.h"

#include "platform/log.h"
#include "simulation/cell_lookup.h"
#include "simulation/services.h"

namespace vh {

PlayerCollectBuildingRewardSystem::PlayerCollectBuildingRewardSystem(Contexts& contexts, Services& services,
                                                                     StaticDatabase* db)
    : PlayerInputSystem(contexts, InputMatcher::InputCollectBuildingReward()), services_(services), db_(db) {}

void PlayerCollectBuildingRewardSystem::Execute(std::vector<InputEntity*>& entities) {
    GameContext& game = gameContext();
    EconomicContext& economic = economicContext();
    EngNotation money = economic.money().value;
    collected_.clear();
    for (InputEntity* command : entities) {
        const Point pos = command->inputCollectBuildingReward().pos;
        GameEntity* b = buildingAt(game, pos);
        if (b == nullptr || collected_.contains(b)) continue;
        if (!b->hasCollectedBuildingEnergy()) {
            Log::errorF("collect from a building without a store at {0}", pos);
            continue;
        }
        // Recorded after the store check, so the set holds just the buildings that paid, and an
        // empty set means money needs no write.
        collected_.insert(b);
        money += b->collectedBuildingEnergy().collected;
        b->ReplaceCollectedBuildingEnergy(EngNotation::zero);
    }
    if (!collected_.empty()) {
        economic.ReplaceMoney(money);
        services_.economic.setNeedSyncStats();
    }
    // Cleared again so that no entity pointers are kept between steps.
    collected_.clear();
}

}  // namespace vh
