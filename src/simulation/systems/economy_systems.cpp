/*
 * Holds the two halves of the economy step. One system has the economic service recompute its
 * statistics when a sync was requested. The other turns the production rates into one step of
 * money and science, then updates the away statistics, the world time and the record values. All
 * results go into components of the economic context, and the store modifiers are updated last.
 */
#include "simulation/systems/economy_systems.h"

#include "model/utc_time.h"
#include "platform/platform.h"
#include "simulation/services.h"
#include "simulation/time_utils.h"

namespace vh {

SyncStatsSystem::SyncStatsSystem(Contexts& contexts, Services& services)
    : ReactiveSystem(contexts.game(), GameMatcher::NeedSyncStats()), services_(services) {}

void SyncStatsSystem::Execute(std::vector<GameEntity*>& /*entities*/) {
    // The recount takes no entity, so ten requests in one step still cost a single call.
    services_.economic.SyncStatsNow();
}

CalculateBalanceSystem::CalculateBalanceSystem(Contexts& contexts, Services& services)
    : contexts_(contexts), services_(services) {}

void CalculateBalanceSystem::Execute() {
    EconomicContext& economic = contexts_.economic();
    const double delta = TimeUtils::DELTA_TIME;
    // Production is a rate per second, so it is scaled by the step length; a longer step earns
    // proportionally more.
    const EngNotation income = economic.minersProduction().value * delta;
    const EngNotation scienceIncome = economic.scienceStats().production * delta;
    // Each holder looked up once; a missing money or science fails as its accessor does. Replacing
    // components neither makes nor destroys an entity, so the holders stay the same to the end.
    EconomicEntity* const scienceHolder = economic.scienceEntity();
    const EngNotation science =
        (scienceHolder != nullptr ? scienceHolder->science() : economic.science()).value + scienceIncome;
    EconomicEntity* const moneyHolder = economic.moneyEntity();
    const EngNotation money =
        (moneyHolder != nullptr ? moneyHolder->money() : economic.money()).value + income;

    if (EconomicEntity* holder = economic.lastStatsEntity()) {
        // Copied, since the replacement below is built from the old fields. Only the seconds grow,
        // and only while the away flag is set.
        const LastStatsComponent last = holder->lastStats();
        if (last.away) {
            holder->ReplaceLastStats(last.science, last.credits, last.seconds + static_cast<float>(delta),
                                     last.away, last.usedIncomeAdx, last.usedIncomeX);
        }
    }
    economic.ReplaceLastWorldTime(UtcTime(platform().clock().utcTicks()));
    moneyHolder->ReplaceMoney(money);
    scienceHolder->ReplaceScience(science);
    EconomicEntity* const maxHolder = economic.maxMoneyEntity();
    const MaxMoneyComponent max = maxHolder != nullptr ? maxHolder->maxMoney() : MaxMoneyComponent{};
    // The maxima follow the highest balance, while the totals also grow by each step's income, so
    // spending lowers neither. With money 100 after an income of 10, a maximum of 120 and a total
    // of 500, the maximum stays 120 and the total becomes 510.
    const EngNotation maxCredits = money.max(max.credits);
    const EngNotation maxScience = science.max(max.science);
    const EngNotation totalCredits = money.max(max.totalCredits) + income;
    const EngNotation totalScience = science.max(max.totalScience) + scienceIncome;
    if (maxHolder != nullptr) {
        maxHolder->ReplaceMaxMoney(maxCredits, maxScience, totalCredits, totalScience);
    } else {
        economic.ReplaceMaxMoney(maxCredits, maxScience, totalCredits, totalScience);
    }
    // Comes after the writes above, so whatever it reads of the balance and world time is already
    // this step's.
    services_.economic.updateStoreModifiers();
}

}  // namespace vh
