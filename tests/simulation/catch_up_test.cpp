/*
 * Checks how OfflineCatchUp makes up for the time since a level was last stepped: the step length
 * chosen for an absence, the cap on the time simulated, the report handed back and the return to
 * the regular loop. The tests that run a catch-up first call awayFor, which rewrites the stored
 * last world time, and then resumeGame, which measures the absence from it. Their results are read
 * both from the report and from the level, mainly its money, offline seconds and tick time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "commands_level.h"
#include "data/design_data.h"
#include "platform/clock.h"
#include "simulation/offline_catch_up.h"
#include "simulation/time_utils.h"

namespace vh {
namespace {

using test::MapLevel;

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;

// The level was last stepped `seconds` ago (negative: in the future, a clock set back since).
void awayFor(MapLevel& level, double seconds) {
    const int64_t now = platform().clock().utcTicks();
    const auto ticks = static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond));
    // The stored time moves while the clock stays put: kHour stores a moment 3600 s before now,
    // and a negative value stores one still ahead of the clock.
    level.contexts.economic().ReplaceLastWorldTime(UtcTime(now - ticks));
}

TEST(CatchUp, StepGrowsWithTheAbsence) {
    struct Case {
        double away;
        double step;
    };
    // Each limit still belongs to the shorter step, and one second more moves to the next: 900 s
    // gives a step of 1, 901 s a step of 5.
    const Case cases[] = {
        {10, 1},        {15 * kMinute, 1},   {15 * kMinute + 1, 5},
        {8 * kHour, 5}, {8 * kHour + 1, 10}, {kDay, 10},
        {kDay + 1, 20}, {2 * kDay + 1, 30},  {3 * kDay + 1, 60},
        {5 * kDay, 60}, {5 * kDay + 1, 120}, {20 * kDay, 120},
    };
    for (const Case& c : cases) EXPECT_EQ(OfflineCatchUp::stepFor(c.away), c.step) << c.away;
}

TEST(CatchUp, AbsencesAreCappedSteppedAndReported) {
    struct Case {
        const char* name;
        const char* level;
        double away;
        double simulated;
        double step;
        int steps;
        bool dialog;
    };
    // The step count is the simulated time divided by the step, plus one closing step: 16 minutes
    // is 960 / 5 + 1 = 193, twenty days 1728000 / 120 + 1 = 14401. The step follows the capped
    // time, not the measured one: two hours would call for 5, but level0 is cut to 300 s and so
    // runs at 1. That row also shows the dialog appearing at exactly five minutes.
    const Case cases[] = {
        {"thirty days count as twenty", "level1", 30 * kDay, 20 * kDay, 120, 14401, true},
        {"twenty days", "level1", 20 * kDay, 20 * kDay, 120, 14401, true},
        {"sixteen minutes", "level1", 16 * kMinute, 16 * kMinute, 5, 193, true},
        {"below the dialog's minutes", "level1", 4 * kMinute, 4 * kMinute, 1, 241, false},
        {"a tutorial level stops at the dialog's minutes", "level0", 2 * kHour, 5 * kMinute, 1, 301, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapLevel level(c.level);
        ASSERT_EQ(GGlobal::config->resumeShowMinutes, 5) << "the cases assume the packed configuration";
        const double offlineBefore = level.contexts.game().currentTime().offlineSeconds;
        awayFor(level, c.away);

        const CatchUpReport report = OfflineCatchUp::resumeGame(level.logic, true);
        EXPECT_DOUBLE_EQ(report.awaySeconds, c.simulated);
        EXPECT_EQ(report.stepSeconds, c.step);
        EXPECT_EQ(report.steps, c.steps);
        EXPECT_EQ(report.showWelcomeBack, c.dialog);
        // The step length is a global that the simulation reads, so a catch-up step left in it
        // would change every later tick.
        EXPECT_EQ(TimeUtils::DELTA_TIME, TimeUtils::DELTA_TIME_DEFAULT);
        EXPECT_DOUBLE_EQ(level.contexts.game().currentTime().offlineSeconds, offlineBefore + c.simulated);
        EXPECT_EQ(level.contexts.economic().lastWorldTime().time.ticks, platform().clock().utcTicks());
    }
}

// A clock set back and an absence of no time both run the single step of one second (and the
// closing one); the negative time is not added to the offline seconds and shows no dialog.
TEST(CatchUp, ASetBackClockOrNoAbsenceRunsOneSecond) {
    for (const double away : {-3 * kHour, 0.0}) {
        SCOPED_TRACE(away);
        MapLevel level("level1");
        level.setMoney(GBuilding::get("Energy1").cost.toDouble());
        level.logic.PlayerBuild(GBuilding::get("Energy1"), Point(0, 0));
        ASSERT_NE(level.buildingAt(Point(0, 0)), nullptr);
        // Taken after the purchase, so the price of the building does not hide what the catch-up
        // earns.
        const EngNotation start = level.money();
        const double offlineBefore = level.contexts.game().currentTime().offlineSeconds;
        awayFor(level, away);

        const CatchUpReport report = OfflineCatchUp::resumeGame(level.logic, true);
        EXPECT_EQ(report.measuredSeconds < 0, away < 0);
        EXPECT_EQ(report.awaySeconds, 0);
        EXPECT_EQ(report.stepSeconds, 1);
        EXPECT_EQ(report.steps, 2);
        EXPECT_FALSE(report.showWelcomeBack);
        EXPECT_GT(level.money(), start) << "the one-second step earns";
        EXPECT_EQ(level.contexts.game().currentTime().offlineSeconds, offlineBefore)
            << "negative time is not added to the offline seconds";
    }
}

TEST(CatchUp, TheDialogWaitsForARunningTutorialAndForTheCaller) {
    // An hour is well past the five-minute limit, so a missing dialog here comes from the running
    // tutorial or the caller's flag, not from a short absence.
    for (const bool tutorial : {false, true}) {
        for (const bool showDialog : {false, true}) {
            MapLevel level("level1");
            if (tutorial)
                level.contexts.other().ReplaceTutorial(level.contexts.other().tutorial().completed, "begin");
            awayFor(level, kHour);
            EXPECT_EQ(OfflineCatchUp::resumeGame(level.logic, showDialog).showWelcomeBack,
                      showDialog && !tutorial)
                << tutorial << showDialog;
        }
    }
}

TEST(CatchUp, TheAbsenceIsNotReplayedByTheRegularLoop) {
    MapLevel level("level1");
    level.setMoney(GBuilding::get("Energy1").cost.toDouble());
    level.logic.PlayerBuild(GBuilding::get("Energy1"), Point(0, 0));
    ASSERT_NE(level.buildingAt(Point(0, 0)), nullptr);
    const EngNotation start = level.money();
    // The fixed-step clock ran on in the background for the whole hour.
    level.fixedClock.advance(kHour);
    awayFor(level, kHour);

    const CatchUpReport report = OfflineCatchUp::resumeGame(level.logic, true);
    const EngNotation earned = level.money() - start;
    EXPECT_GT(earned, EngNotation::zero);
    EXPECT_EQ(report.moneyEarned(), earned);
    // The catch-up must move the last tick time up to the fixed clock; otherwise the next Tick
    // would find the hour still pending and earn it twice.
    EXPECT_EQ(level.logic.lastTickTime(), level.fixedClock.fixedTime());

    level.fixedClock.advance(1.0);
    level.logic.Tick();
    const EngNotation afterPlay = level.money() - start - earned;
    EXPECT_GT(afterPlay, EngNotation::zero);
    EXPECT_LT(afterPlay, earned / 100.0)
        << "one second of play adds a few steps of income, not the hour again";
}

}  // namespace
}  // namespace vh
