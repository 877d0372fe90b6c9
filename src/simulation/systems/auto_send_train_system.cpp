/*
 * Issues the sell command for the player while a train driver is hired. Execute checks the driver,
 * then the train, then the two energy banks, and creates one input entity if all agree.
 */
#include "simulation/systems/auto_send_train_system.h"

#include "data/design_data.h"

namespace vh {

AutoSendTrainSystem::AutoSendTrainSystem(Contexts& contexts) : contexts_(contexts) {}

bool AutoSendTrainSystem::needsSelling(EconomicContext& economic) {
    EconomicEntity* xbank = economic.xEnergyBankEntity();
    if (xbank == nullptr || !xbank->hasEnergy()) return false;
    const EnergyComponent& cargo = xbank->energy();
    if (cargo.maxValue.isZero()) return false;
    if (cargo.value == cargo.maxValue) return true;
    EconomicEntity* bank = economic.energyBankEntity();
    // With cargo at 40 of 100, the train leaves only if the main bank is at zero.
    return bank != nullptr && bank->hasEnergy() && bank->energy().value.isZero();
}

void AutoSendTrainSystem::Execute() {
    EconomicContext& economic = contexts_.economic();
    if (!economic.hasStoreModifiers() || economic.storeModifiers().trainDriverLeft < 1.0f) return;
    if (GGlobal::trainBuildingType == nullptr) return;
    const auto& trains = GetEntitiesWithBuildingType(contexts_.game(), GGlobal::trainBuildingType);
    // A running timer means the train is away, so no second command is made.
    if (trains.empty() || trains[0]->hasTimer()) return;
    if (!needsSelling(economic)) return;
    contexts_.input().CreateEntity().isInputSell(true);
}

}  // namespace vh
