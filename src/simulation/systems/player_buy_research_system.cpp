/*
 * Checks each purchase against local balances of money and science, subtracts the cost and hands
 * the research to the entity service. The balances carry over from one command to the next and are
 * written back after the loop.
 */
#include "simulation/systems/player_buy_research_system.h"

#include "platform/log.h"
#include "simulation/services.h"

namespace vh {

PlayerBuyResearchSystem::PlayerBuyResearchSystem(Contexts& contexts, Services& services, StaticDatabase* db)
    : PlayerInputSystem(contexts, InputMatcher::InputBuyResearch()), services_(services), db_(db) {}

void PlayerBuyResearchSystem::Execute(std::vector<InputEntity*>& entities) {
    GameContext& game = gameContext();
    EconomicContext& economic = economicContext();
    EngNotation money = economic.money().value;
    EngNotation science = economic.science().value;
    bool moneyChanged = false;
    bool scienceChanged = false;
    for (InputEntity* command : entities) {
        // The design rows carry the link to their research entity, which applying sets.
        auto* r = const_cast<GResearch*>(command->inputBuyResearch().data);
        if (r == nullptr) continue;
        // Looked up before any payment, so a research that already has an entity is not charged
        // again.
        if (!GetEntitiesWithResearch(game, r).empty()) {
            Log::warning("research already done " + r->id);
            continue;
        }
        // With no currency row both flags stay false, and the research is applied without payment.
        const bool inMoney = r->currency != nullptr && r->currency->money;
        const bool inScience = r->currency != nullptr && r->currency->science;
        // Never into debt: a currency with both flags needs both to cover the cost.
        if ((inMoney && money < r->cost) || (inScience && science < r->cost)) {
            Log::warningF("not enough resources for research {0} {1}", r->id, r->cost);
            continue;
        }
        // A currency with both flags pays the full cost twice over: a cost of 10 takes 50 money
        // and 30 science to 40 and 20.
        if (inMoney) {
            money -= r->cost;
            moneyChanged = true;
        }
        if (inScience) {
            science -= r->cost;
            scienceChanged = true;
        }
        services_.entity.applyResearch(*r);
    }
    // A balance that paid for nothing is not replaced.
    if (scienceChanged) economic.ReplaceScience(science);
    if (moneyChanged) economic.ReplaceMoney(money);
}

}  // namespace vh
