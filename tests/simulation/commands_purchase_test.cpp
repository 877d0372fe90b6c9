// Research, upgrade, collect, sell and ascension commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands_level.h"
#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/entity_links.h"
#include "simulation/map_logic.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;
using test::MapLevel;

// A research counts as done when its design row links to an entity; linkedEntity gives null
// otherwise.
bool researched(const char* id) {
    return linkedEntity<GameEntity>(GResearch::get(id).researchEntity) != nullptr;
}

// Each case gets a fresh level and one purchase, at the price or one below it. The comparison is
// inclusive, so exactly the price is enough and leaves 0. The other currency neither helps nor
// changes: with credits one short, the 5 science stay 5.
TEST(ResearchCommand, IsBoughtOnlyWhenItsCurrencyCoversTheCost) {
    struct Case {
        const char* id;
        double money, science;
        bool bought;
        double moneyLeft, scienceLeft;
    };
    // The prices are the packed rows' own: the first research in credits, the platforms' in
    // science.
    LevelHarness loaded;
    // Reading the rows relies on the harness above having loaded them.
    const double lab = GResearch::get("Research1").cost.toDouble();
    const double platforms = GResearch::get("Ship1").cost.toDouble();
    ASSERT_TRUE(GResearch::get("Research1").currency->money);
    ASSERT_TRUE(GResearch::get("Ship1").currency->science);
    const Case cases[] = {
        {"Research1", lab, 0, true, 0, 0},             // exactly the price in money
        {"Research1", lab - 1, 5, false, lab - 1, 5},  // one short: refused, nothing charged
        {"Ship1", 500, platforms, true, 500, 0},       // science price leaves money alone
        {"Ship1", 500, platforms - 1, false, 500, platforms - 1},
    };
    for (const Case& c : cases) {
        LevelHarness h({.money = c.money});
        h.contexts.economic().ReplaceScience(EngNotation(c.science, 0));
        LogCapture log;
        h.logic.PlayerBuyResearch(GResearch::get(c.id));
        EXPECT_EQ(researched(c.id), c.bought) << c.id << " " << c.money << " " << c.science;
        EXPECT_EQ(h.money(), EngNotation(c.moneyLeft, 0)) << c.id;
        EXPECT_EQ(h.contexts.economic().science().value, EngNotation(c.scienceLeft, 0)) << c.id;
        // Checks both directions: the warning must appear on a refusal and be absent after a
        // purchase.
        EXPECT_EQ(log.contains(LogLevel::Warning, "not enough resources for research"), !c.bought) << c.id;
        if (c.bought) {
            // A purchase must also unlock what the research opens, checked on the first building
            // of its list.
            GameEntity* proto = EntityService::protoOf(GResearch::get(c.id).buildings.front());
            EXPECT_TRUE(proto->buildingProto().isUnlocked);
        }
    }
}

// Repeats are stopped at two places. PlayerBuyResearch returns for a done research without running
// a step, which the unchanged clock shows. The handling of the commands themselves also has to
// skip a second one for the same research within a step.
TEST(ResearchCommand, DoneResearchIsNeitherChargedNorStepped) {
    LevelHarness h({.money = 100});
    const EngNotation lab = GResearch::get("Research1").cost;
    const EngNotation miners = GResearch::get("Energy2").cost;
    h.logic.PlayerBuyResearch(GResearch::get("Research1"));
    ASSERT_EQ(h.money(), EngNotation(100, 0) - lab);
    const double clock = h.contexts.game().currentTime().timeSeconds;
    h.logic.PlayerBuyResearch(GResearch::get("Research1"));
    EXPECT_EQ(h.contexts.game().currentTime().timeSeconds, clock) << "no step for a done research";
    // A command that reaches the system anyway (two in one step) is not charged twice.
    for (int i = 0; i < 2; ++i)
        h.contexts.input().CreateEntity().AddInputBuyResearch(&GResearch::get("Energy2"));
    // One price plus 50, set before the step that handles both commands, so a single charge leaves
    // exactly 50.
    h.contexts.economic().ReplaceScience(miners + EngNotation(50, 0));
    h.step();
    EXPECT_EQ(h.contexts.economic().science().value, EngNotation(50, 0));
    // One entity each for Research1 and Energy2; a repeated purchase that got through would add a
    // third.
    EXPECT_EQ(h.contexts.game().GetGroup(GameMatcher::Research()).count(), 2u);
}

// The first level costs 80: 80 credits leave 0, 79 are refused and stay 79, and 1000 leave 920.
TEST(UpgradeCommand, PaysTheLevelPriceExactly) {
    struct Case {
        double money;
        int level;
        double left;
    };
    const Case cases[] = {{80, 1, 0}, {79, 0, 79}, {1000, 1, 920}};
    for (const Case& c : cases) {
        LevelHarness h({.money = c.money});
        const GUpgrade& u = GUpgrade::get("Energy1_production");
        const double clock = h.contexts.game().currentTime().timeSeconds;
        h.logic.PlayerBuyUpgrade(u);
        EXPECT_EQ(h.upgrade("Energy1_production").upgrade().level, c.level) << c.money;
        EXPECT_EQ(h.money(), EngNotation(c.left, 0)) << c.money;
        // The command runs its two half-second steps whether or not the upgrade is bought.
        EXPECT_DOUBLE_EQ(h.contexts.game().currentTime().timeSeconds, clock + 1.0) << "two steps";
        if (c.level == 1) {
            // The visual level runs one ahead of the upgrade level, so the first purchase shows as
            // 2.
            EXPECT_EQ(h.proto("Energy1").visualUpgrade().level, 2);
            EXPECT_NEAR(h.proto("Energy1").buildingProto().production.toDouble(),
                        GBuilding::get("Energy1").production.toDouble() * static_cast<double>(u.modifierMult),
                        1e-6);
        }
    }
}

// The capped upgrade is queued first, so skipping it must not end the handling of the command
// behind it. Only the other upgrade's 80 is charged.
TEST(UpgradeCommand, AtMaximumIsSkippedWhileTheOtherApplies) {
    LevelHarness h({.money = 1e6});
    const GUpgrade& capped = GUpgrade::get("Engineers1_production");
    const GUpgrade& other = GUpgrade::get("Energy1_production");
    h.upgrade(capped.id).ReplaceUpgrade(&capped, capped.maxLevel);
    for (const GUpgrade* u : {&capped, &other}) {
        InputEntity& e = h.contexts.input().CreateEntity();
        e.AddInputBuyUpgrade(u);
        // The commands are entered directly instead of through PlayerBuyUpgrade, so this mark is
        // set by hand, as the advertisement test does for its own command.
        e.isApplyReward(true);
    }
    h.step();
    EXPECT_EQ(h.upgrade(capped.id).upgrade().level, capped.maxLevel);
    EXPECT_EQ(h.upgrade(other.id).upgrade().level, 1);
    EXPECT_EQ(h.money(), EngNotation(1e6 - 80, 0));
}

// With 10 credits against a price of 80, only the advertisement can pay. The command entity stays
// in the input context from step to step until the viewing result and the apply mark are on it.
// Then the level rises, no credits are taken and the entity is gone.
TEST(UpgradeCommand, RewardedAdvertisementPaysIt) {
    LevelHarness h({.money = 10});
    const GUpgrade& u = GUpgrade::get("Energy1_production");
    h.logic.PlayerBuyUpgrade(u, std::string("upgrade_ad"));
    EXPECT_EQ(h.upgrade(u.id).upgrade().level, 0);
    // Keeps the entity's pointer for the result added below; the second size check confirms that a
    // command is still there after the idle steps.
    auto waiting = h.contexts.input().GetEntities();
    ASSERT_EQ(waiting.size(), 1u) << "the command waits for the advertisement";
    h.step(3);
    ASSERT_EQ(h.contexts.input().GetEntities().size(), 1u);

    waiting[0]->AddAdViewResult("upgrade_ad", true);
    waiting[0]->isApplyReward(true);
    h.step();
    EXPECT_EQ(h.upgrade(u.id).upgrade().level, 1);
    EXPECT_EQ(h.money(), EngNotation(10, 0));
    EXPECT_TRUE(h.contexts.input().GetEntities().empty());
}

// Both commands aim at the same store in the same step. The first empties it and the second finds
// nothing, so the credits are 1000 + 150 = 1150 and not 1300.
TEST(CollectCommand, PaysAConverterStoreOncePerStep) {
    LevelHarness h({.money = 1000});
    GameEntity* converter = h.build("OreConverter1", Point(2, 2));
    ASSERT_NE(converter, nullptr);
    h.step();
    // Filled by hand after the building's first step; with no platforms around it the converter
    // adds nothing of its own.
    converter->ReplaceCollectedBuildingEnergy(EngNotation(150, 0));
    for (int i = 0; i < 2; ++i) h.contexts.input().CreateEntity().AddInputCollectBuildingReward(Point(2, 2));
    h.step();
    EXPECT_EQ(h.money(), EngNotation(1150, 0));
    EXPECT_TRUE(converter->collectedBuildingEnergy().collected.isZero());
}

// An office has no store, so collecting from it logs an error, while an empty cell is passed over
// quietly and the error count stays at 1. Neither pays anything.
TEST(CollectCommand, OtherBuildingsAndEmptyCellsAreSkipped) {
    LevelHarness h({.money = 1000});
    ASSERT_NE(h.build("Office1", Point(3, 3)), nullptr);
    h.step();
    LogCapture log;
    h.logic.playerCollectBuildingReward(Point(3, 3));
    EXPECT_TRUE(log.contains(LogLevel::Error, "collect from a building without a store"));
    h.logic.playerCollectBuildingReward(Point(6, 6));
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(h.money(), EngNotation(1000, 0));
}

// Puts all the commands into a single step, so that a caller can check that repeats have no
// further effect.
void sell(MapLevel& level, int commands = 1) {
    for (int i = 0; i < commands; ++i) level.contexts.input().CreateEntity().isInputSell(true);
    level.logic.runCommandSteps(1);
}

// The credits go from the starting 200 to a set 1000, to 500 after the train's price, and back to
// 1000 when the cargo of 500 sells one to one. A sale without a train, a repeat in the same step
// and a sale during the trip must all leave them alone.
TEST(SellCommand, SellsTheCargoOnceAndSendsTheTrain) {
    MapLevel level;
    EconomicContext& economic = level.contexts.economic();
    {
        LogCapture log;
        sell(level);
        EXPECT_TRUE(log.contains(LogLevel::Error, "sell energy without a train"));
        EXPECT_EQ(level.money(), EngNotation(200, 0));
    }
    level.setMoney(1000);
    level.logic.PlayerBuild(GBuilding::get("Train1"), Point(0, 0));
    ASSERT_EQ(level.money(), EngNotation(500, 0));
    EconomicEntity& cargo = *economic.xEnergyBankEntity();
    cargo.ReplaceEnergy(EngNotation(500, 0), cargo.energy().maxValue);
    // Read after the train is paid for, so that the later difference is the sale alone.
    const EngNotation total = economic.maxMoney().totalCredits;

    struct Heard : IAnySellEnergyEventListener {
        // Starts at -1, which no sale here gives, so an event that never came cannot pass for one.
        EngNotation value = EngNotation(-1, 0);
        void OnAnySellEnergyEvent(GameEntity&, const EngNotation& v) override { value = v; }
    } heard;
    level.contexts.game().CreateEntity().AddAnySellEnergyEventListener(&heard);

    sell(level, 2);
    EXPECT_EQ(level.money(), EngNotation(1000, 0));
    EXPECT_TRUE(cargo.energy().value.isZero());
    EXPECT_EQ(economic.maxMoney().totalCredits, total + EngNotation(500, 0));
    EXPECT_EQ(heard.value, EngNotation(500, 0));
    // The event lasts no longer than its step: the listener has heard it and its entity is already
    // gone.
    EXPECT_TRUE(level.contexts.game().GetGroup(GameMatcher::SellEnergyEvent()).count() == 0);
    GameEntity* train = level.logic.getTrainEntity();
    ASSERT_TRUE(train->hasTimer());
    // The whole 60 s are still left, so the step that starts the trip uses up none of it.
    EXPECT_DOUBLE_EQ(level.services.entity.getTimerLeftSeconds(*train, 0), 60.0);

    // Away: nothing sold.
    cargo.ReplaceEnergy(EngNotation(70, 0), cargo.energy().maxValue);
    sell(level);
    EXPECT_EQ(cargo.energy().value, EngNotation(70, 0));
    EXPECT_EQ(level.money(), EngNotation(1000, 0));
}

// The train's price takes all 500 credits and there is no cargo, so the sale adds 0, yet the timer
// must start.
TEST(SellCommand, EmptyTrainStillLeaves) {
    MapLevel level;
    level.setMoney(500);
    level.logic.PlayerBuild(GBuilding::get("Train1"), Point(0, 0));
    sell(level);
    EXPECT_TRUE(level.logic.getTrainEntity()->hasTimer());
    EXPECT_TRUE(level.money().isZero());
}

// Level creation made one goal entity per goal row of the level.
void completeGoals(MapLevel& level) {
    // Collected into a vector first, so that marking the goals cannot disturb a group that is
    // being walked.
    std::vector<OtherEntity*> goals;
    level.contexts.other().GetGroup(OtherMatcher::Goal()).GetEntities(goals);
    // A failing ASSERT leaves only this helper; the calling test goes on.
    ASSERT_FALSE(goals.empty());
    for (OtherEntity* e : goals) e->isCompleted(true);
}

// Ascension opens only with the goals completed and while the count is below the row's ascension
// value. The test checks it closed with open goals, then open, then closed again once the count
// has reached 1.
TEST(AscensionCommand, OpensWithTheGoalsAndRaisesTheCountOnce) {
    MapLevel level;
    GLevel& row = GLevel::get("level1");
    const int saved = row.ascension;
    // The design row is shared by the whole process, so its value is changed for this test and put
    // back at the end.
    row.ascension = 1;
    level.logic.evaluateAscensionAvailable();
    EXPECT_FALSE(level.contexts.game().ascensionAvailable().value) << "no goals met";
    // While ascension is closed the call must leave no command waiting and the count at 0.
    level.logic.PlayerAscension();
    EXPECT_TRUE(level.contexts.input().GetEntities().empty());
    EXPECT_EQ(level.contexts.other().ascension().value, 0);

    completeGoals(level);
    level.logic.evaluateAscensionAvailable();
    ASSERT_TRUE(level.contexts.game().ascensionAvailable().value);
    // This command and the one PlayerAscension adds are handled together, and the count must go to
    // 1, not 2.
    level.contexts.input().CreateEntity().AddInputAscension(1);
    level.logic.PlayerAscension();
    EXPECT_EQ(level.contexts.other().ascension().value, 1) << "two commands in one step";
    // Already false here without the test evaluating it again.
    EXPECT_FALSE(level.contexts.game().ascensionAvailable().value);
    // The level's ascension value is reached: no further ascension on it.
    level.logic.evaluateAscensionAvailable();
    EXPECT_FALSE(level.contexts.game().ascensionAvailable().value);
    row.ascension = saved;
}

}  // namespace
}  // namespace vh
