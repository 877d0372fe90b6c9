// The fixed-step loop, the timer step and the guarantees of one step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/log.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"
#include "support/level_harness.h"
#include "support/test_support.h"

namespace vh {
namespace {

using test::LevelHarness;

// Each step moves this clock by the step length, 0.5 s by default, so the tests read the number of
// steps that ran from it. The fixed clock, which drives the loop, is a separate one.
double simulated(LevelHarness& h) {
    return h.contexts.game().currentTime().totalSeconds;
}

struct TickCase {
    const char* name;
    double start;    // fixed-step time at which the level was set up
    double elapsed;  // fixed-step time that passes before one Tick
    int steps;
    double carried;  // fixed-step time left over for the next Tick
};

// A step runs only once more than a whole step length has built up. Exactly 0.5 s therefore stays
// carried, while 0.5001 s gives one step and carries 0.0001. With 1.2 s, two steps use 1.0 and
// leave 0.2.
TEST(FixedStepLoop, RunsOneStepPerWholeStepLengthAndCarriesTheRest) {
    const TickCase cases[] = {
        {"1.2 s gives two steps", 0.0, 1.2, 2, 0.2},
        {"exactly one step length gives none", 0.0, 0.5, 0, 0.5},
        {"just over one step length", 0.0, 0.5001, 1, 0.0001},
        {"a long stall catches up at once", 0.0, 100.2, 200, 0.2},
        // Far beyond the range in which a float clock could still add half a second.
        {"after 2^25 s of uptime", 33554432.0, 1.2, 2, 0.2},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelHarness h;
        // The clock is set before initialized() so that the loop counts from the start time.
        // Otherwise the last case would owe steps for its whole uptime instead of for 1.2 s.
        h.fixedClock.setTime(c.start);
        h.logic.initialized();
        h.advance(c.elapsed);
        EXPECT_DOUBLE_EQ(simulated(h), c.steps * 0.5);
        EXPECT_NEAR(h.fixedClock.fixedTime() - h.logic.lastTickTime(), c.carried, 1e-6);
    }
}

TEST(FixedStepLoop, SeveralTicksAddUpToTheElapsedTime) {
    LevelHarness h;
    // A single advance of 0.14 s is too short for a step, so steps come only from the carried
    // remainder: the fourth call reaches 0.56 and runs the first one. In total 6.86 s hold 13
    // whole steps with 0.36 s left over.
    for (int i = 0; i < 49; ++i) h.advance(0.02 * 7);  // engine steps that do not divide the step length
    EXPECT_DOUBLE_EQ(simulated(h), 13 * 0.5);          // 6.86 s elapsed
}

TEST(FixedStepLoop, CommandStepsAreTakenFromTheRegularSchedule) {
    LevelHarness h;
    h.logic.runCommandSteps(2);  // a command applied at once, two steps
    EXPECT_DOUBLE_EQ(simulated(h), 1.0);
    // By now 1.2 s of fixed time have passed, which would be two steps, but the command has
    // already run both. The next 0.4 s bring the total to 1.6 s, so a third step is due and the
    // clock reaches 1.5.
    h.advance(1.2);
    EXPECT_DOUBLE_EQ(simulated(h), 1.0) << "the regular loop must skip the steps the command ran";
    h.advance(0.4);
    EXPECT_DOUBLE_EQ(simulated(h), 1.5);
}

// Records, per context, in which step an expired timer was heard and whether the entity then
// still carried the stopped flag.
struct TimerProbe : IGameAnyTimerStoppedListener,
                    IEconomicAnyTimerStoppedListener,
                    IOtherAnyTimerStoppedListener {
    // The test's loop writes this before each step, so a callback can record the step it came in.
    int step = 0;
    std::vector<int> heard;
    bool allFlagged = true;
    void OnAnyTimerStopped(GameEntity& e) override { record(e.isTimerStopped()); }
    void OnAnyTimerStopped(EconomicEntity& e) override { record(e.isTimerStopped()); }
    void OnAnyTimerStopped(OtherEntity& e) override { record(e.isTimerStopped()); }
    // The three contexts share one list, so a timer on one entity in each of them gives three
    // entries. Once allFlagged has turned false it stays false.
    void record(bool flagged) {
        heard.push_back(step);
        allFlagged = allFlagged && flagged;
    }
};

struct TimerCase {
    const char* name;
    double clock;   // simulation clock before the first step
    double expiry;  // the timer's expiresAtTime
    int step;       // the step (1-based) in which it expires
};

// The clock moves by half a second first, and a timer is due if at most about a millisecond then
// remains. From 9.5 the new clock is 10.0: an expiry at 10.0009 is taken now, one at 10.0011 waits
// for the step that reaches 10.5. The tolerance keeps small rounding errors from delaying a timer
// by a whole step.
TEST(Timers, ExpireInTheFirstStepThatComesWithinAMillisecond) {
    const TimerCase cases[] = {
        {"reached exactly", 9.5, 10.0, 1},
        {"clock short of it by half a millisecond", 9.4995, 10.0, 1},
        {"0.9 ms past the new clock", 9.5, 10.0009, 1},
        {"1.1 ms past the new clock", 9.5, 10.0011, 2},
        {"started with no time left", 9.5, 9.5, 1},
        {"already overdue", 9.5, 3.0, 1},
        {"three steps away", 9.5, 11.5, 4},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelHarness h;
        GameContext& game = h.contexts.game();
        const CurrentTimeComponent t = game.currentTime();
        game.ReplaceCurrentTime(c.clock, t.totalSeconds, t.offlineSeconds, t.time);

        TimerProbe probe;
        // The listeners sit on entities of their own, without timers, since an "any" listener
        // hears about every entity of its context.
        game.CreateEntity().AddGameAnyTimerStoppedListener(&probe);
        h.contexts.economic().CreateEntity().AddEconomicAnyTimerStoppedListener(&probe);
        h.contexts.other().CreateEntity().AddOtherAnyTimerStoppedListener(&probe);
        GameEntity& g = game.CreateEntity();
        g.AddTimer(c.expiry);
        EconomicEntity& e = h.contexts.economic().CreateEntity();
        e.AddTimer(c.expiry);
        OtherEntity& o = h.contexts.other().CreateEntity();
        o.AddTimer(c.expiry);

        // The latest case expires in step 4, so the fifth step also shows that an expired timer is
        // not announced again.
        for (probe.step = 1; probe.step <= 5; ++probe.step) {
            h.step();
            const bool expired = probe.step >= c.step;
            EXPECT_EQ(g.hasTimer(), !expired) << "step " << probe.step;
            EXPECT_EQ(e.hasTimer(), !expired) << "step " << probe.step;
            EXPECT_EQ(o.hasTimer(), !expired) << "step " << probe.step;
            EXPECT_FALSE(g.isTimerStopped() || e.isTimerStopped() || o.isTimerStopped())
                << "the flag must not outlive its step " << probe.step;
        }
        // Exactly three entries with the expected step mean that each context announced its timer
        // once. A missed or repeated call would change the length.
        EXPECT_EQ(probe.heard, std::vector<int>(3, c.step));
        EXPECT_TRUE(probe.allFlagged);
    }
}

TEST(Timers, AnExpiryRecomputesTheRatesInTheSameStep) {
    LevelHarness h;
    ASSERT_NE(h.build("Energy1", Point(0, 0)), nullptr);  // building a miner requests no sync itself
    h.step();
    EXPECT_TRUE(h.contexts.economic().minersProduction().value.isZero());

    // The clock stands at 0.5 here, so this timer runs out at 1.0, in the very next step. Its
    // entity has nothing to do with the miner: the expiry alone brings about the recomputation
    // that building did not request.
    GameEntity& timed = h.contexts.game().CreateEntity();
    h.entities.addTimerSeconds(timed, 0.5);
    h.step();
    const EngNotation rate = GBuilding::get("Energy1").production;
    EXPECT_EQ(h.contexts.economic().minersProduction().value, rate);
    EXPECT_NEAR(h.money().toDouble(), rate.toDouble() * 0.5, 1e-9)
        << "the income of the expiry step already uses the new rate";
}

TEST(Timers, LeftSecondsFollowTheClock) {
    LevelHarness h;
    OtherEntity& item = h.contexts.other().CreateEntity();
    h.entities.addTimerSeconds(item, 90);
    h.step(4);
    // Four steps take 2 s off the 90. The second argument is the answer for an entity without a
    // timer, as the next line shows.
    EXPECT_DOUBLE_EQ(h.entities.getTimerLeftSeconds(item, -1), 88.0);
    EXPECT_DOUBLE_EQ(h.entities.getTimerLeftSeconds(h.contexts.other().CreateEntity(), -1), -1.0);

    LogCapture log;
    h.entities.addTimerSeconds(item, 5);  // a second timer on one entity is refused
    EXPECT_DOUBLE_EQ(h.entities.getTimerLeftSeconds(item, -1), 88.0);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

// The money event serves as a hook into the middle of a step, the only time at which the flag of a
// forced step can be seen.
struct ResumeProbe : IAnyMoneyListener {
    MapLogic* logic = nullptr;
    std::vector<bool> resuming;
    void OnAnyMoney(EconomicEntity&, const EngNotation&) override {
        resuming.push_back(logic->isResumingGame());
    }
};

TEST(Step, ListenersOfAForcedStepSeeTheResumingFlag) {
    LevelHarness h;
    ResumeProbe probe;
    probe.logic = &h.logic;
    h.contexts.economic().CreateEntity().AddAnyMoneyListener(&probe);
    h.logic.ForcedTick();
    h.step();
    h.logic.ForcedTick();
    // There is one entry per step: forced, regular, forced. The flag has to drop when ForcedTick
    // returns, or the regular step in the middle would report true as well.
    EXPECT_EQ(probe.resuming, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(h.logic.isResumingGame());
}

struct RefillProbe : IAnyRefillEventListener {
    int heard = 0;
    void OnAnyRefillEvent(GameEntity&, const GameEntityRef&, const EngNotation&) override { ++heard; }
};

TEST(Step, EventEntitiesAreDeliveredThenDestroyedInTheirStep) {
    LevelHarness h;
    RefillProbe probe;
    h.contexts.game().CreateEntity().AddAnyRefillEventListener(&probe);
    GameEntity& event = h.contexts.game().CreateEntity();
    event.AddRefillEvent(nullptr, EngNotation::one);
    event.isEvent(true);
    // The handle is taken while the entity is alive and turns null when it is destroyed. After the
    // step only the handle may be asked, not the event reference.
    const GameEntityRef ref(event);
    h.step();
    EXPECT_EQ(probe.heard, 1);
    EXPECT_EQ(ref.get(), nullptr);
}

// A listener that runs a command (a nested step) while the outer step delivers its events.
struct NestedCommand : IAnyMoneyListener {
    MapLogic* logic = nullptr;
    int calls = 0;
    void OnAnyMoney(EconomicEntity&, const EngNotation&) override {
        // The nested step pays income too and can call this listener again. The counter goes up
        // before the command runs, so such an inner call does not start a further step and the
        // recursion ends.
        if (calls++ == 0) logic->runCommandSteps(1);
    }
};

TEST(Step, ANestedStepFromAListenerLeavesTheOuterStepIntact) {
    LevelHarness h;
    for (int x = 0; x < 12; x += 2) h.build("Energy1", Point(x, 0));  // six miners, no neighbours
    const double perSecond = 6 * GBuilding::get("Energy1").production.toDouble();
    // Building the miners does not refresh the rates, so without this request the income would
    // stay zero.
    h.economic.setNeedSyncStats();
    NestedCommand nested;
    nested.logic = &h.logic;
    h.contexts.economic().CreateEntity().AddAnyMoneyListener(&nested);
    GameEntity& timed = h.contexts.game().CreateEntity();
    // The timer expires in the outer step, so its stopped flag is set while the nested step runs.
    // Both clean-ups then meet the same entity.
    timed.AddTimer(0.5);

    h.step();
    // One call gives two steps: the outer one and the one the listener starts. Clock and income
    // both cover 1.0 s, and the three plain steps below add 1.5 s to make 2.5.
    EXPECT_DOUBLE_EQ(simulated(h), 1.0);
    EXPECT_NEAR(h.money().toDouble(), perSecond * 1.0, 1e-9);
    EXPECT_FALSE(timed.isTimerStopped());
    h.step(3);
    EXPECT_NEAR(h.money().toDouble(), perSecond * 2.5, 1e-9);
}

TEST(Step, AFailureIsLoggedAndTheStepStillCleansUp) {
    LevelHarness h;
    for (int x = 0; x < 12; x += 2) h.build("Energy1", Point(x, 0));
    h.economic.setNeedSyncStats();
    h.step();
    const EngNotation before = h.money();

    // The balance cannot run without the money component: the step fails half-way.
    h.contexts.economic().RemoveMoney();
    GameEntity& timed = h.contexts.game().CreateEntity();
    // This expires in the step that is about to fail, which gives the clean-up phase a flag to
    // clear.
    timed.AddTimer(simulated(h) + 0.5);
    {
        LogCapture log;
        // The step runs through the regular loop, where 0.6 s make one step due. The failure must
        // end up in the log and not reach the caller as an exception.
        EXPECT_NO_THROW(h.advance(0.6));
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.contains(LogLevel::Error, "step"));
    }
    EXPECT_FALSE(timed.isTimerStopped()) << "the clean-up phase must run after a failure";
    EXPECT_FALSE(timed.hasTimer());

    h.setMoney(before);
    LogCapture log;
    h.step();
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    // Six miners for half a second give 3.0 times the production of one. The sum starts from the
    // money before the failure, so the failed step is not paid later.
    EXPECT_NEAR(h.money().toDouble(), (before + GBuilding::get("Energy1").production * 3.0).toDouble(), 1e-9);
}

TEST(Step, AStepLengthChangeAppliesToClockAndIncome) {
    LevelHarness h;
    for (int x = 0; x < 12; x += 2) h.build("Energy1", Point(x, 0));
    h.economic.setNeedSyncStats();
    // The step length is a global shared by all tests, so it goes back to its default right after
    // the one step that needs it.
    TimeUtils::DELTA_TIME = 120;
    h.logic.ForcedTick();
    TimeUtils::DELTA_TIME = TimeUtils::DELTA_TIME_DEFAULT;
    EXPECT_DOUBLE_EQ(simulated(h), 120.0);
    EXPECT_NEAR(h.money().toDouble(), 6 * GBuilding::get("Energy1").production.toDouble() * 120, 1e-9);
}

TEST(Step, ARaisedSaveIsWrittenAndANullOneIgnored) {
    LevelHarness h;
    test::TempDir dir;
    platform().setDataDir(dir.path());
    // The store keeps its last save globally. Clearing it first makes the null check below
    // meaningful, and clearing it again at the end keeps this save out of later tests.
    SaveStore::resetForTesting();
    OtherEntity& carrier = h.contexts.other().CreateEntity();

    h.logic.OnAnySaveGame(carrier, nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir / "save.json"));
    EXPECT_EQ(SaveStore::getLastSave(), nullptr);

    auto save = std::make_shared<PlayerSave>();
    save->version = PlayerSave::SAVE_VERSION;
    save->shared.goldCoins = 123;
    h.logic.OnAnySaveGame(carrier, save);
    // This compares pointers: the store has to hold the very object that was raised, not an equal
    // copy.
    EXPECT_EQ(SaveStore::getLastSave(), save);
    EXPECT_EQ(test::readFile(dir / "save.json"), save->ToJson());
    SaveStore::resetForTesting();
}

}  // namespace
}  // namespace vh
