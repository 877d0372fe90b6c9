#include "simulation/systems/player_cheat_system.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/log.h"

namespace vh {

namespace {

const EngNotation kHundred(100.0, 0);

// A level without the component yet reads as empty; the replace below creates it.
EngNotation moneyOf(const EconomicContext& economic) {
    return economic.hasMoney() ? economic.money().value : EngNotation::zero;
}

EngNotation scienceOf(const EconomicContext& economic) {
    return economic.hasScience() ? economic.science().value : EngNotation::zero;
}

// Empties a bank but keeps what it can hold; a level without that bank has nothing to empty.
void emptyBank(EconomicEntity* bank) {
    if (bank == nullptr || !bank->hasEnergy()) return;
    const EngNotation capacity = bank->energy().maxValue;
    bank->ReplaceEnergy(EngNotation::zero, capacity);
}

}  // namespace

PlayerCheatSystem::PlayerCheatSystem(Contexts& contexts)
    : PlayerInputSystem(contexts, InputMatcher::InputCheat()) {}

void PlayerCheatSystem::Execute(std::vector<InputEntity*>& entities) {
    for (InputEntity* command : entities) {
        const CheatType type = command->inputCheat().id;
        switch (type) {
            case CheatType::AddResources:
                addResources(100, 1000);
                break;
            case CheatType::AddResourcesx2:
                addResources(2, 100);
                break;
            case CheatType::ResetResources:
                resetResources();
                break;
            case CheatType::ResetMax:
                resetMax();
                break;
            case CheatType::Add100Gold:
                addGold(100);
                break;
            default:
                // A stray value from a developer build must not end the whole step: the
                // commands after it and the rest of the step still run.
                Log::errorF("cheat type out of range {0}", static_cast<int>(type));
                break;
        }
    }
}

void PlayerCheatSystem::addResources(int factor, int gold) {
    EconomicContext& economic = economicContext();
    economic.ReplaceMoney(moneyOf(economic) * factor + kHundred);
    economic.ReplaceScience(scienceOf(economic) * factor + kHundred);
    addGold(gold);
}

void PlayerCheatSystem::resetResources() {
    EconomicContext& economic = economicContext();
    economic.ReplaceMoney(EngNotation::zero);
    emptyBank(economic.xEnergyBankEntity());
    economic.ReplaceScience(EngNotation::zero);
    emptyBank(economic.energyBankEntity());
    gameContext().ReplaceGold(0);
}

void PlayerCheatSystem::resetMax() {
    economicContext().ReplaceMaxMoney(EngNotation::zero, EngNotation::zero, EngNotation::zero,
                                      EngNotation::zero);
}

void PlayerCheatSystem::addGold(int amount) {
    GameContext& game = gameContext();
    const int64_t held = game.hasGold() ? game.gold().value : 0;
    // Repeated presses stop at the largest gold count instead of wrapping to a negative one.
    const int64_t sum = std::min<int64_t>(held + amount, std::numeric_limits<int32_t>::max());
    game.ReplaceGold(static_cast<int32_t>(sum));
}

}  // namespace vh
