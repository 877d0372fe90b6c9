// A scripted session on level1 through the player's commands, against a ledger kept by hand:
// miners, a laboratory, research, an upgrade, a second station, an ore converter with four
// platforms, an office, a battery and the train, a sale.
#include <gtest/gtest.h>

#include <cmath>

#include "commands_level.h"
#include "data/design_data.h"
#include "simulation/map_logic.h"
#include "simulation/map_systems.h"

namespace vh {
namespace {

using test::MapLevel;

// What the player should hold, from the design document's numbers (steps of half a second).
struct Ledger {
    double money = 200;  // the configuration's starting credits
    double science = 0;
    double moneyPerStep = 0;
    double sciencePerStep = 0;
    void steps(int n) {
        money += moneyPerStep * n;
        science += sciencePerStep * n;
    }
};

void expectLedger(MapLevel& level, const Ledger& l, const char* when) {
    EXPECT_NEAR(level.money().toDouble(), l.money, 1e-6 * std::max(1.0, std::fabs(l.money))) << when;
    EXPECT_NEAR(level.science().toDouble(), l.science, 1e-6 * std::max(1.0, std::fabs(l.science))) << when;
}

TEST(Session, Level1FromMinersToTheFirstSale) {
    MapLevel level("level1");
    MapLogic& logic = level.logic;
    Ledger l;
    expectLedger(level, l, "start");
    const auto idle = [&](int n) {
        level.step(n);
        l.steps(n);
    };
    const auto idleUntil = [&](double money) {
        const int n = static_cast<int>(std::ceil((money - l.money) / l.moneyPerStep));
        if (n > 0) idle(n);
    };

    // Five miners, not side by side, for all 200 credits (40 each, 0.5 per second each); the
    // command's own step already earns.
    logic.PlayerBuild(GBuilding::get("Energy1"),
                      {Point(-3, -2), Point(-1, -2), Point(1, -2), Point(-2, 2), Point(0, 2)});
    l.money -= 5 * 40;
    l.moneyPerStep = 5 * 0.5 * 0.5;
    l.steps(1);
    expectLedger(level, l, "miners");
    EXPECT_EQ(level.buildingCount(), 5);

    // The laboratory's research (30 credits), then the laboratory (100 credits, 0.2 science/s).
    idleUntil(30);
    logic.PlayerBuyResearch(GResearch::get("Research1"));
    l.money -= 30;
    l.steps(1);
    expectLedger(level, l, "first research");
    idleUntil(100);
    logic.PlayerBuild(GBuilding::get("Research1"), Point(-3, 0));
    l.money -= 100;
    l.sciencePerStep = 0.2 * 0.5;
    l.steps(1);
    expectLedger(level, l, "laboratory");

    // The miners' production upgrade: 80 credits, x1.06 (a single-precision factor in the design
    // rows), two steps at the new rate.
    idleUntil(80);
    logic.PlayerBuyUpgrade(GUpgrade::get("Energy1_production"));
    l.money -= 80;
    l.moneyPerStep = 5 * 0.5 * static_cast<double>(1.06f) * 0.5;
    l.steps(2);
    expectLedger(level, l, "upgrade");

    // The second station: the first row of the price table, 1000 credits on this level.
    const GStation& alpha2 = GStation::get("alpha2");
    ASSERT_EQ(logic.getNextStationPrice(alpha2), EngNotation(1000, 0));
    idleUntil(1000);
    logic.playerBuyNextStation(logic.getNextStationPrice(alpha2), alpha2);
    l.money -= 1000;
    l.steps(1);
    expectLedger(level, l, "station");
    EXPECT_TRUE(logic.IsStationBought(&alpha2));
    EXPECT_TRUE(logic.CanBuildAtPosition(Point(4, 0), MapLogic::BuildingEraseMode::None));

    // The platforms' research, 40 science.
    logic.PlayerBuyResearch(GResearch::get("Ship1"));
    l.science -= 40;
    l.steps(1);
    expectLedger(level, l, "platform research");
    ASSERT_TRUE(logic.HasResearch(GResearch::get("Ship1")));

    // The chain: one converter (600, takes 60/s) and four platforms around it (400 each, 15/s
    // each); it converts 30 a step from the step after the platforms.
    idleUntil(3300);
    logic.PlayerBuild(GBuilding::get("OreConverter1"), Point(0, 0));
    l.money -= 600;
    l.steps(1);
    logic.PlayerBuild(GBuilding::get("Ship1"), {Point(-1, 0), Point(1, 0), Point(0, 1), Point(0, -1)});
    l.money -= 4 * 400;
    l.steps(1);
    expectLedger(level, l, "converter and platforms");
    GameEntity* converter = level.buildingAt(Point(0, 0));
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->factory().productionPerSecond, EngNotation(60, 0));

    // Without offices everything waits in the converter's store; collecting pays it out (its own
    // step converts once more first).
    idle(10);
    EXPECT_EQ(converter->collectedBuildingEnergy().collected, EngNotation(300, 0));
    logic.playerCollectBuildingReward(Point(0, 0));
    l.money += 330;
    l.steps(1);
    expectLedger(level, l, "collect");
    EXPECT_TRUE(converter->collectedBuildingEnergy().collected.isZero());

    // An office (300, carries 75/s) and a battery (250, bank 6000, loads 75 a step): the
    // converter's output still goes to its store in both steps, since each takes effect after
    // the production of its own step.
    logic.PlayerBuild(GBuilding::get("Office1"), Point(2, -1));
    l.money -= 300;
    l.steps(1);
    logic.PlayerBuild(GBuilding::get("Battery1"), Point(2, 0));
    l.money -= 250;
    l.steps(1);
    EXPECT_EQ(converter->collectedBuildingEnergy().collected, EngNotation(60, 0));
    EconomicContext& economic = level.contexts.economic();
    EXPECT_EQ(economic.energyBankEntity()->energy().maxValue, EngNotation(6000, 0));

    // The train (500, holds 2e4): the bank gets 30 in its step, the train loads from the next.
    logic.PlayerBuild(GBuilding::get("Train1"), Point(0, 0));
    l.money -= 500;
    l.steps(1);
    expectLedger(level, l, "office, battery and train");
    EXPECT_EQ(economic.energyBankEntity()->energy().value, EngNotation(30, 0));
    idle(20);  // 60 in the first step, then 30 a step
    EXPECT_EQ(economic.xEnergyBankEntity()->energy().value, EngNotation(60 + 19 * 30, 0));
    EXPECT_TRUE(economic.energyBankEntity()->energy().value.isZero());

    // Selling: the step loads 30 more, then the cargo sells one to one and the train leaves.
    level.contexts.input().CreateEntity().isInputSell(true);
    logic.runCommandSteps(1);
    l.money += 660;
    l.steps(1);
    expectLedger(level, l, "sale");
    EXPECT_TRUE(economic.xEnergyBankEntity()->energy().value.isZero());
    ASSERT_TRUE(logic.getTrainEntity()->hasTimer());

    // While it travels the bank fills again.
    idle(10);
    expectLedger(level, l, "end");
    EXPECT_EQ(economic.energyBankEntity()->energy().value, EngNotation(300, 0));
    EXPECT_EQ(level.buildingCount(), 5 + 1 + 1 + 4 + 1 + 1 + 1);
}

}  // namespace
}  // namespace vh
