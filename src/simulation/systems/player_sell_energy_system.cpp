/*
 * Turns the content of the cargo bank into money and starts the train's timer, which also acts as
 * the lock: while it exists, no sale goes through. All checks come before the first write, so a
 * refused sale leaves money, bank and timer as they were. The sale event carries the amount sold
 * and lives until Cleanup.
 */
#include "simulation/systems/player_sell_energy_system.h"

#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/entity_service.h"
#include "simulation/services.h"

namespace vh {

PlayerSellEnergySystem::PlayerSellEnergySystem(Contexts& contexts, Services& services)
    : PlayerInputSystem(contexts, InputMatcher::InputSell()), services_(services) {}

void PlayerSellEnergySystem::Execute(std::vector<InputEntity*>& /*entities*/) {
    GameContext& game = gameContext();
    EconomicContext& economic = economicContext();
    GameEntity* train = nullptr;
    if (GGlobal::trainBuildingType != nullptr) {
        const auto& trains = GetEntitiesWithBuildingType(game, GGlobal::trainBuildingType);
        if (!trains.empty()) train = trains[0];
    }
    // Until a train is built its entity has no row to read the trip from.
    if (train == nullptr || !train->hasBuilding()) {
        Log::error("sell energy without a train");
        return;
    }
    if (train->hasTimer()) return;
    GameEntity* proto = EntityService::protoOf(train->building().data);
    EconomicEntity* xbank = economic.xEnergyBankEntity();
    if (proto == nullptr || xbank == nullptr || !xbank->hasEnergy()) {
        Log::error("sell energy without the train's prototype or cargo bank");
        return;
    }

    // Copied because ReplaceEnergy rewrites the component. With 500 money and 120 cargo, money
    // becomes 620, the bank 0 with its old maximum, and totalCredits grows by 120.
    const EnergyComponent cargoBank = xbank->energy();
    const EngNotation cargo = cargoBank.value;
    economic.ReplaceMoney(economic.money().value + cargo);
    xbank->ReplaceEnergy(EngNotation::zero, cargoBank.maxValue);
    // Only totalCredits changes; the other three values are written back as read, or as defaults
    // if the component does not exist yet.
    const MaxMoneyComponent max = economic.hasMaxMoney() ? economic.maxMoney() : MaxMoneyComponent{};
    economic.ReplaceMaxMoney(max.credits, max.science, max.totalCredits + cargo, max.totalScience);
    services_.entity.addTimerSeconds(*train, proto->buildingProto().lifetimeSeconds);
    game.CreateEntity().AddSellEnergyEvent(cargo);
}

void PlayerSellEnergySystem::Cleanup() {
    PlayerInputSystem::Cleanup();
    if (eventGroup_ == nullptr) eventGroup_ = &gameContext().GetGroup(GameMatcher::SellEnergyEvent());
    if (eventGroup_->count() == 0) return;
    eventGroup_->GetEntities(events_);
    for (GameEntity* e : events_) {
        if (e->isEnabled()) e->Destroy();
    }
    events_.clear();
}

}  // namespace vh
