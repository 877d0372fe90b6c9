/*
 * Raises an upgrade's level, then the visual level of each building prototype it covers, and has
 * the entity service update those prototypes. Commands share one local balance, written back after
 * the loop.
 */
#include "simulation/systems/player_buy_upgrade_system.h"

#include "platform/platform.h"
#include "platform/settings_store.h"
#include "simulation/entity_links.h"
#include "simulation/g_ext.h"
#include "simulation/services.h"

namespace vh {

std::function<void()> PlayerBuyUpgradeSystem::vibrate = [] { platform().vibrator().vibrate(); };

// A command needs ApplyReward as well as InputBuyUpgrade before it is handled.
PlayerBuyUpgradeSystem::PlayerBuyUpgradeSystem(Contexts& contexts, Services& services, StaticDatabase* db)
    : PlayerInputSystem(contexts,
                        InputMatcher::AllOf({InputMatcher::InputBuyUpgrade(), InputMatcher::ApplyReward()})),
      services_(services),
      db_(db) {}

void PlayerBuyUpgradeSystem::Execute(std::vector<InputEntity*>& entities) {
    EconomicContext& economic = economicContext();
    EngNotation money = economic.money().value;
    for (InputEntity* command : entities) {
        const GUpgrade* u = command->inputBuyUpgrade().data;
        GameEntity* e = u != nullptr ? linkedEntity<GameEntity>(u->upgradeEntity) : nullptr;
        if (e == nullptr || !e->hasUpgrade()) continue;
        // Read afresh for each command: at level 4 of 5, the first of two commands reaches 5 and
        // the second is skipped.
        const int level = e->upgrade().level;
        if (level >= u->maxLevel) continue;
        // The price is that of the current level, taken before the raise.
        const EngNotation cost = GExt::getCost(*u, level);
        const bool paidByAd = command->hasAdViewResult();
        if (!paidByAd && money < cost) continue;

        e->ReplaceUpgrade(u, level + 1);
        for (const GBuilding* b : u->buildings) {
            GameEntity* proto = EntityService::protoOf(b);
            if (proto == nullptr) continue;
            const int visual = proto->hasVisualUpgrade() ? proto->visualUpgrade().level : 0;
            proto->ReplaceVisualUpgrade(visual + 1);
            services_.entity.updateBuildingProto(*proto);
            // The key's presence turns vibration off, whatever its value. The call runs once per
            // updated prototype.
            if (vibrate && !platform().settings().HasKey("VIBARTION_OFF")) vibrate();
        }
        if (!paidByAd) money -= cost;
    }
    economic.ReplaceMoney(money);
    services_.economic.setNeedSyncStats();
}

}  // namespace vh
