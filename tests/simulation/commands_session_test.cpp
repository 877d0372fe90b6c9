// A scripted session on level1 through the player's commands, against a ledger kept by hand:
// miners, a laboratory, research, an upgrade, a second station, an ore converter with four
// platforms, an office, a battery and the train, a sale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

    // The first tier's prices and rates are the design rows' own; the chain's below are written
    // out, so that the ledger shows each step of the converter, the bank and the train.
    const GBuilding& miner = GBuilding::get("Energy1");
    const GBuilding& lab = GBuilding::get("Research1");
    const double minerCost = miner.cost.toDouble();
    const double minerRate = miner.production.toDouble();

    // As many miners as the starting credits buy, not side by side; the command's own step
    // already earns.
    const Point spots[] = {Point(-3, -2), Point(-1, -2), Point(1, -2), Point(-2, 2), Point(0, 2)};
    const int miners = std::min(5, static_cast<int>(l.money / minerCost));
    ASSERT_GE(miners, 2) << "the starting credits buy a few miners";
    logic.PlayerBuild(miner, std::vector<Point>(spots, spots + miners));
    l.money -= miners * minerCost;
    l.moneyPerStep = miners * minerRate * 0.5;
    l.steps(1);
    expectLedger(level, l, "miners");
    EXPECT_EQ(level.buildingCount(), miners);

    // The laboratory's research, paid in credits, then the laboratory.
    const GResearch& labResearch = GResearch::get("Research1");
    ASSERT_TRUE(labResearch.currency->money);
    idleUntil(labResearch.cost.toDouble());
    logic.PlayerBuyResearch(labResearch);
    l.money -= labResearch.cost.toDouble();
    l.steps(1);
    expectLedger(level, l, "first research");
    idleUntil(lab.cost.toDouble());
    logic.PlayerBuild(lab, Point(-3, 0));
    l.money -= lab.cost.toDouble();
    l.sciencePerStep = lab.production.toDouble() * 0.5;
    l.steps(1);
    expectLedger(level, l, "laboratory");

    // The miners' production upgrade at its first level's price, its factor a single-precision
    // float of the design rows; two steps at the new rate.
    const GUpgrade& upgrade = GUpgrade::get("Energy1_production");
    idleUntil(upgrade.cost.toDouble());
    logic.PlayerBuyUpgrade(upgrade);
    l.money -= upgrade.cost.toDouble();
    l.moneyPerStep = miners * minerRate * static_cast<double>(upgrade.modifierMult) * 0.5;
    l.steps(2);
    expectLedger(level, l, "upgrade");

    // The second station: the first row of the price table on this level.
    const GStation& alpha2 = GStation::get("alpha2");
    const EngNotation stationPrice =
        EngNotation(GStationCost::items().front()->cost) * static_cast<double>(alpha2.baseCostK);
    ASSERT_EQ(logic.getNextStationPrice(alpha2), stationPrice);
    idleUntil(stationPrice.toDouble());
    logic.playerBuyNextStation(logic.getNextStationPrice(alpha2), alpha2);
    l.money -= stationPrice.toDouble();
    l.steps(1);
    expectLedger(level, l, "station");
    EXPECT_TRUE(logic.IsStationBought(&alpha2));
    EXPECT_TRUE(logic.CanBuildAtPosition(Point(4, 0), MapLogic::BuildingEraseMode::None));

    // The platforms' research, paid in science once the laboratory has made enough.
    const GResearch& platforms = GResearch::get("Ship1");
    const int labSteps =
        static_cast<int>(std::ceil((platforms.cost.toDouble() - l.science) / l.sciencePerStep));
    if (labSteps > 0) idle(labSteps);
    logic.PlayerBuyResearch(platforms);
    l.science -= platforms.cost.toDouble();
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
    EXPECT_EQ(level.buildingCount(), miners + 1 + 1 + 4 + 1 + 1 + 1);
}

}  // namespace
}  // namespace vh
