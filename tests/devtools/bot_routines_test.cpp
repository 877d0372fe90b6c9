// The automatic player's routines on a small level: the absence simulator, removal by rate, the
// converter and platform pattern, upgrades that stop, building over unaffordable cells, and the
// start/stop rules.
#include <gtest/gtest.h>

#include "bot_fixture.h"
#include "data/records.h"
#include "platform/log.h"
#include "simulation/entity_links.h"
#include "simulation/g_ext.h"

namespace vh::test {
namespace {

// Returns -1 when the record has no linked upgrade entity, which keeps that state apart from level
// 0. The case that buys nothing expects 0, so it also requires that the entity exists.
int upgradeLevel(const GUpgrade& u) {
    GameEntity* e = linkedEntity<GameEntity>(u.upgradeEntity);
    return e != nullptr ? e->upgrade().level : -1;
}

// awakeSeconds is how far lastWakeUp is set behind the bot's clock; simulates tells whether an
// absence must follow.
struct SleepCase {
    const char* name;
    double awakeSeconds;
    bool simulates;
};

class CoroSleepTest : public ::testing::TestWithParam<SleepCase> {};

// Moves lastWakeUp back instead of running the clock, so the time awake is what differs between
// the cases: 899 is one second short of the 900 in a quarter of an hour, 901 one second past it.
TEST_P(CoroSleepTest, SimulatesSixHoursOnlyAfterAQuarterOfAnHourAwake) {
    const SleepCase& c = GetParam();
    BotLevel level;
    Bot& bot = level.idleBot();
    const double before = bot.now();
    bot.lastWakeUp = before - c.awakeSeconds;
    const RoutineHandle h = bot.startRoutine(bot.coroSleep());
    RoutineScheduler& routines = level.engine.scene().routines();
    // startRoutine runs the coroutine up to its first wait, so the short case can be judged
    // without a frame: the routine has already ended and has left the clock, the report and
    // lastWakeUp as they were.
    if (!c.simulates) {
        EXPECT_FALSE(routines.isRunning(h)) << "returns at once";
        EXPECT_EQ(bot.report->catchUps.size(), 0u);
        EXPECT_DOUBLE_EQ(bot.now(), before);
        EXPECT_DOUBLE_EQ(bot.lastWakeUp, before - c.awakeSeconds);
        return;
    }
    // Six hours in the frame it began, then it checks again on the next frame and wakes up.
    ASSERT_EQ(bot.report->catchUps.size(), 1u);
    // A lower bound and not an equality, since the catch-up moves in steps and may end past the
    // six hours.
    EXPECT_GE(bot.now() - before, Bot::kAbsenceSeconds);
    EXPECT_GE(bot.report->catchUps[0].simulatedSeconds, Bot::kAbsenceSeconds);
    EXPECT_TRUE(routines.isRunning(h));
    level.frames(1);
    EXPECT_FALSE(routines.isRunning(h));
    EXPECT_EQ(bot.report->catchUps.size(), 1u);
    // The new wake-up time is the clock after the absence, so time awake counts from zero again.
    // The report still holding one entry shows that the second check simulated nothing.
    EXPECT_DOUBLE_EQ(bot.lastWakeUp, bot.now());
}

INSTANTIATE_TEST_SUITE_P(Bot, CoroSleepTest,
                         ::testing::Values(SleepCase{"justBelow", 899, false},
                                           SleepCase{"justAbove", 901, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The buildings stand in one line from x = 0. The expected number erased is standing x rate cut to
// a whole number: 3 x 0.5 = 1.5 erases 1, 1 x 0.5 erases none, and a rate of 1 erases all 3.
struct RemoveCase {
    int standing;
    float rate;
    int erased;
};

class RemoveBuildingsTest : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveBuildingsTest, ErasesTheFirstShareOfThatRowOnly) {
    const RemoveCase& c = GetParam();
    BotLevel level;
    Bot& bot = level.idleBot();
    for (int x = 0; x < c.standing; ++x) ASSERT_NE(level.harness.build("Energy1", Point(x, 0)), nullptr);
    // Another row of the same kind is not "that row".
    ASSERT_NE(level.harness.build("Energy2", Point(0, 1)), nullptr);
    // The record is asked for as "energy1" while its id reads "Energy1", so the test relies on a
    // lookup that does not mind the case.
    bot.removeBuildings(GBuilding::get("energy1"), c.rate);
    level.frames(1);
    int left = 0;
    for (int x = 0; x < c.standing; ++x) left += level.rowAt(Point(x, 0)) == "Energy1" ? 1 : 0;
    EXPECT_EQ(left, c.standing - c.erased);
    EXPECT_EQ(level.rowAt(Point(0, 1)), "Energy2");
}

INSTANTIATE_TEST_SUITE_P(Bot, RemoveBuildingsTest,
                         ::testing::Values(RemoveCase{3, 0.5f, 1}, RemoveCase{4, 0.5f, 2},
                                           RemoveCase{1, 0.5f, 0}, RemoveCase{3, 1.0f, 3}));

// The pattern goes by x + y: (0, 0) and (1, 1) are even and take converters, (1, 0) and (0, 1) are
// odd and take platforms.
TEST(BotFactories, ConvertersOnEvenCellsPlatformsOnOddOnesAndRocksLeftAlone) {
    BotLevel level({.width = 2, .height = 2, .money = 1e6});
    Bot& bot = level.idleBot();
    level.harness.logic.PlayerBuyResearch(GResearch::get("Research1"));
    level.harness.logic.PlayerBuyResearch(GResearch::get("Ship1"));
    // A miner where a converter belongs is erased first; a rock stays.
    ASSERT_NE(level.harness.build("Energy1", Point(1, 1)), nullptr);
    level.harness.logic.GetCell(Point(0, 1))->AddObstacle(1, 1);
    const RoutineHandle h = bot.startRoutine(bot.coroBuildFactories());
    level.frames(5);
    EXPECT_FALSE(level.engine.scene().routines().isRunning(h));
    EXPECT_EQ(level.rowAt(Point(0, 0)), "OreConverter1");
    EXPECT_EQ(level.rowAt(Point(1, 0)), "Ship1");
    EXPECT_EQ(level.rowAt(Point(1, 1)), "OreConverter1");
    // An odd cell like (1, 0), so it would hold Ship1 had the routine not passed over the rock.
    EXPECT_EQ(level.rowAt(Point(0, 1)), "");
}

TEST(BotUpgrade, StopsWithoutBuyingWhenItsTestHoldsAndBuysUntilItDoes) {
    struct Case {
        const char* name;
        int levelsBought;
    };
    // Each case builds its own level, so the upgrade level and the money start over.
    for (const Case c : {Case{"stopsAtOnce", 0}, Case{"afterOneLevel", 1}}) {
        SCOPED_TRACE(c.name);
        BotLevel level({.money = 1e6});
        Bot& bot = level.idleBot();
        const GUpgrade& u = GUpgrade::get("Energy1_production");
        const EngNotation first = GExt::getCost(u, 0);
        std::function<bool(const EngNotation&)> stop;
        if (c.levelsBought == 0) {
            stop = [](const EngNotation&) { return true; };
        } else {
            // The test is given the price of the next level. At level 0 that is first itself,
            // which is not greater than first, so one level is bought; the dearer second level
            // then ends the routine.
            stop = [first](const EngNotation& cost) { return cost > first; };
        }
        const EngNotation moneyBefore = level.harness.money();
        const RoutineHandle h = bot.startRoutine(bot.coroUpgrade(&u, stop));
        level.frames(5);
        EXPECT_FALSE(level.engine.scene().routines().isRunning(h));
        EXPECT_EQ(upgradeLevel(u), c.levelsBought);
        if (c.levelsBought == 0) {
            EXPECT_EQ(level.harness.money(), moneyBefore);
        }
    }
}

TEST(BotBuildAll, PassesOverUnaffordableCellsFrameByFrameAndFillsThemOnceMoneyComes) {
    BotLevel level({.width = 2, .height = 2, .money = 0});
    Bot& bot = level.idleBot();
    const RoutineHandle h = bot.startRoutine(bot.buildAll(&GBuilding::get("energy1")));
    // Every frame returns: the routine waits a frame after each cell it could not pay for.
    level.frames(20);
    EXPECT_TRUE(level.engine.scene().routines().isRunning(h));
    // All 2 x 2 cells are still free: the routine keeps going round without giving up or building
    // on credit.
    EXPECT_EQ(level.harness.logic.getFreeCells(), 4);
    level.harness.setMoney(EngNotation(1e6, 0));
    level.frames(10);
    EXPECT_FALSE(level.engine.scene().routines().isRunning(h));
    EXPECT_EQ(level.harness.logic.getFreeCells(), 0);
    for (Point p : {Point(0, 0), Point(0, 1), Point(1, 0), Point(1, 1)}) EXPECT_EQ(level.rowAt(p), "Energy1");
}

TEST(BotProduction, TotalProductionCountsFactoriesPerSecondAndMinersAndIsNeverZero) {
    BotLevel level;
    Bot& bot = level.idleBot();
    EXPECT_EQ(bot.getTotalProduction(), EngNotation::one);
    // Nothing stands on this level, so the first total is the bare one. Miners' production is
    // added to it: 4 + 1 = 5.
    level.harness.contexts.economic().ReplaceMinersProduction(EngNotation(4, 0));
    EXPECT_EQ(bot.getTotalProduction(), EngNotation(5, 0));
}

TEST(BotLifecycle, ASecondStartKeepsTheRunningBotAndStopEndsItsRoutines) {
    BotLevel level;
    // Started without the arguments idleBot() passes, so the bot's own routines run, which the
    // running count below depends on.
    Bot* first = Bot::start(level.engine.scene());
    ASSERT_NE(first, nullptr);
    const size_t objects = level.engine.scene().objectCount();
    EXPECT_EQ(Bot::start(level.engine.scene()), first);
    // An unchanged object count shows that the second start made no object and threw none away.
    EXPECT_EQ(level.engine.scene().objectCount(), objects);
    EXPECT_TRUE(Bot::isActive());
    level.frames(3);
    EXPECT_GT(level.engine.scene().routines().runningCount(), 0u);
    Bot::stop();
    EXPECT_FALSE(Bot::isActive());
    // Stop clears the active state at once, but the object and its routines are checked a frame
    // later. The fixture's destructor runs a frame after Bot::stop() in the same way.
    level.frames(1);
    EXPECT_EQ(level.engine.scene().find("bot"), nullptr);
    EXPECT_EQ(level.engine.scene().routines().runningCount(), 0u);
    // This last bot is left running; the fixture's destructor stops it.
    EXPECT_NE(Bot::start(level.engine.scene()), nullptr) << "a stopped bot can be started again";
}

// Builds its engine by hand because BotLevel would bring a level with it.
TEST(BotLifecycle, DoesNotStartWithoutALevel) {
    ScopedPlatform platform;
    LogCapture log;
    Engine engine(makeBackend({BackendKind::Null, 64, 64, "bot test"}));
    // MapLogic::instance is static, so a level left over from another test would make the refusal
    // below meaningless.
    ASSERT_EQ(MapLogic::instance, nullptr);
    EXPECT_EQ(Bot::start(engine.scene()), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "no level"));
    EXPECT_EQ(engine.scene().find("bot"), nullptr);
}

}  // namespace
}  // namespace vh::test
