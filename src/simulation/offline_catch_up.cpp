/*
 * Replays the time the player was away by running the level in forced steps longer than the normal
 * one. resumeGame() measures the absence from the saved world time, limits it, picks a step with
 * stepFor() and loops until the time is used up. It then closes with one normal step and records
 * what was earned. The step length is the shared TimeUtils::DELTA_TIME, so it must be back at its
 * default before that closing step and before regular play goes on.
 */
#include "simulation/offline_catch_up.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "data/design_data.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/map_logic.h"
#include "simulation/services.h"
#include "simulation/time_utils.h"
#include "simulation/tutorial.h"

namespace vh {

namespace {

constexpr double kMinute = 60.0;
constexpr double kHour = 3600.0;
constexpr double kDay = 24 * kHour;

// An absence longer than above, in seconds, is simulated in steps of step seconds.
struct Band {
    double above;
    double step;
};

// Longest absence first; the first band the absence exceeds gives the step.
constexpr Band kBands[] = {
    {5 * kDay, 120.0}, {3 * kDay, 60.0},  {2 * kDay, 30.0},
    {1 * kDay, 20.0},  {8 * kHour, 10.0}, {15 * kMinute, 5.0},
};

EngNotation money(MapLogic& logic) {
    EconomicContext& e = logic.getEconomicContext();
    return e.hasMoney() ? e.money().value : EngNotation::zero;
}

EngNotation science(MapLogic& logic) {
    EconomicContext& e = logic.getEconomicContext();
    return e.hasScience() ? e.science().value : EngNotation::zero;
}

}  // namespace

// The comparison is strict, so a limit itself belongs to the shorter band: 900 s gives a step of 1
// s, 901 s gives 5 s, and exactly 8 hours still gives 5 s.
double OfflineCatchUp::stepFor(double awaySeconds) {
    for (const Band& band : kBands) {
        if (awaySeconds > band.above) return band.step;
    }
    return 1.0;
}

CatchUpReport OfflineCatchUp::resumeGame(MapLogic& logic, bool showDialog,
                                         const std::function<void()>& afterLoop, bool addToShown) {
    CatchUpReport report;
    EconomicContext& economic = logic.getEconomicContext();
    GameContext& game = logic.getGameContext();
    const GConfig* config = GGlobal::config;
    const double showSeconds = config != nullptr ? config->resumeShowMinutes * kMinute : 0.0;

    const int64_t now = platform().clock().utcTicks();
    // A level with no recorded world time counts as left just now, which gives an absence of zero.
    const int64_t last = economic.hasLastWorldTime() ? economic.lastWorldTime().time.ticks : now;
    report.measuredSeconds = static_cast<double>(now - last) / static_cast<double>(kTicksPerSecond);
    // At the cap of 1,728,000 s the step is 120 s, so the loop runs 14,400 times at most.
    double seconds = std::min(report.measuredSeconds, kMaxAwaySeconds);
    if (logic.isTutorialLevel() && seconds > showSeconds) seconds = showSeconds;
    report.moneyBefore = report.moneyAfter = money(logic);
    report.scienceBefore = report.scienceAfter = science(logic);

    // A clock set back adds no time to the offline statistics; the catch-up still runs its single
    // step of one second, as for an absence of no time at all.
    const double measured = seconds;
    if (report.measuredSeconds < 0.0)
        Log::warningF("Resume game: clock set back {0} s", -report.measuredSeconds);
    seconds = std::max(0.0, seconds);
    report.awaySeconds = seconds;
    Log::infoF("Resume game {0} {1}", seconds, report.measuredSeconds);
    // Only the offline total grows; the other values are written back as they were.
    if (game.hasCurrentTime()) {
        const CurrentTimeComponent t = game.currentTime();
        game.ReplaceCurrentTime(t.timeSeconds, t.totalSeconds, t.offlineSeconds + seconds, t.time);
    }

    report.stepSeconds = stepFor(seconds);
    TimeUtils::DELTA_TIME = report.stepSeconds;
    Log::infoF("before, money: {0}, science: {1}", report.moneyBefore, report.scienceBefore);
    // At least one second is left to simulate, so the loop runs once even for an empty absence.
    double remaining = std::max(1.0, seconds);
    Log::infoF("starting calc seconds:{0}", remaining);
    const auto started = std::chrono::steady_clock::now();
    // A failing step or callback must not leave this method early, because the code below restores
    // DELTA_TIME and completes the report. The earnings up to the failure are kept.
    try {
        {
            // The inner block ends the life of steps before afterLoop is called.
            MapLogic::ForcedSteps steps(logic);
            // The last step may overshoot: 1002 s at 5 s a step takes 201 steps and simulates 1005
            // s.
            while (remaining > 0.0) {
                steps.step();
                ++report.steps;
                remaining -= TimeUtils::DELTA_TIME;
            }
        }
        if (afterLoop) afterLoop();
    } catch (const std::exception& e) {
        Log::error(std::string("catch-up failed: ") + e.what());
    } catch (...) {
        Log::error("catch-up failed");
    }
    report.elapsedMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    report.moneyAfter = money(logic);
    report.scienceAfter = science(logic);
    Log::infoF("after, money: {0}, science: {1}", report.moneyAfter, report.scienceAfter);
    if (report.moneyAfter < EngNotation::zero) Log::error("negative money");
    if (report.scienceAfter < EngNotation::zero) Log::error("negative science");
    Log::infoF("Slow calculate seconds: {0} with {1} step time: {2}ms", report.measuredSeconds,
               report.stepSeconds, report.elapsedMilliseconds);

    TimeUtils::DELTA_TIME = TimeUtils::DELTA_TIME_DEFAULT;
    // Requested before the closing step, so that step already runs with the request in place.
    logic.services().economic.setNeedSyncStats();
    logic.ForcedTick();
    ++report.steps;
    report.moneyAfter = money(logic);
    report.scienceAfter = science(logic);

    std::optional<AbsenceIncome>& absence = logic.services().economic.absence;
    // A missing record is created even when adding, so the additions below have one to work on.
    if (!addToShown || !absence) absence = AbsenceIncome{};
    absence->credits += report.moneyEarned().max(EngNotation::zero);
    absence->science += report.scienceEarned().max(EngNotation::zero);
    absence->seconds += seconds;

    // Uses the value from before the clamp to zero: after a clock set back it is negative and
    // cannot reach the threshold, even a threshold of zero.
    report.showWelcomeBack =
        showDialog && measured >= showSeconds && !Tutorial::isRunning(logic.getOtherContext());
    logic.initialized();
    return report;
}

}  // namespace vh
