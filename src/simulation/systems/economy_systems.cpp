#include "simulation/systems/economy_systems.h"

#include "model/utc_time.h"
#include "platform/platform.h"
#include "simulation/services.h"
#include "simulation/time_utils.h"

namespace vh {

SyncStatsSystem::SyncStatsSystem(Contexts& contexts, Services& services)
    : ReactiveSystem(contexts.game(), GameMatcher::NeedSyncStats()), services_(services) {}

void SyncStatsSystem::Execute(std::vector<GameEntity*>& /*entities*/) {
    services_.economic.SyncStatsNow();
}

CalculateBalanceSystem::CalculateBalanceSystem(Contexts& contexts, Services& services)
    : contexts_(contexts), services_(services) {}

void CalculateBalanceSystem::Execute() {
    EconomicContext& economic = contexts_.economic();
    const double delta = TimeUtils::DELTA_TIME;
    const EngNotation income = economic.minersProduction().value * delta;
    const EngNotation scienceIncome = economic.scienceStats().production * delta;
    const EngNotation science = economic.science().value + scienceIncome;
    const EngNotation money = economic.money().value + income;

    if (economic.hasLastStats()) {
        const LastStatsComponent last = economic.lastStats();
        if (last.away) {
            economic.ReplaceLastStats(last.science, last.credits, last.seconds + static_cast<float>(delta),
                                      last.away, last.usedIncomeAdx, last.usedIncomeX);
        }
    }
    economic.ReplaceLastWorldTime(UtcTime(platform().clock().utcTicks()));
    economic.ReplaceMoney(money);
    economic.ReplaceScience(science);
    const MaxMoneyComponent max = economic.hasMaxMoney() ? economic.maxMoney() : MaxMoneyComponent{};
    economic.ReplaceMaxMoney(money.max(max.credits), science.max(max.science),
                             money.max(max.totalCredits) + income,
                             science.max(max.totalScience) + scienceIncome);
    services_.economic.updateStoreModifiers();
}

}  // namespace vh
