#pragma once
// The offline catch-up: the time the player was away, simulated in coarse forced steps when the
// level is entered and when the app returns from the background. The step grows with the
// absence (1 s up to 120 s), so even the longest absence is a bounded number of steps.
#include <functional>

#include "values/eng_notation.h"

namespace vh {

class MapLogic;

struct CatchUpReport {
    // Now minus the level's last world time, as measured: negative when the clock was set back.
    double measuredSeconds = 0;
    // What was simulated: the measured time capped at 20 days (on a tutorial level at the
    // configuration's resume_show_minutes), and zero for a clock that went back.
    double awaySeconds = 0;
    // The coarse step of the loop (1 s for a clock that went back).
    double stepSeconds = 0;
    // Forced steps run: the coarse ones and the closing one with the normal step.
    int steps = 0;
    EngNotation moneyBefore;
    EngNotation moneyAfter;
    EngNotation scienceBefore;
    EngNotation scienceAfter;
    // The welcome-back dialog is due: away at least resume_show_minutes, no tutorial thread
    // running, and the caller asked for the dialog.
    bool showWelcomeBack = false;
    double elapsedMilliseconds = 0;

    EngNotation moneyEarned() const { return moneyAfter - moneyBefore; }
    EngNotation scienceEarned() const { return scienceAfter - scienceBefore; }
};

struct OfflineCatchUp {
    static constexpr double kMaxAwaySeconds = 20.0 * 24 * 3600;

    // The coarse step for an absence of that many seconds.
    static double stepFor(double awaySeconds);

    // Simulates the time since the level's last world time. The fixed-step clock is re-based when
    // it ends, so the regular loop does not replay the absence a second time.
    // afterLoop runs between the coarse steps and the closing one (the views' own catch-up); what
    // it throws is logged like a failed step.
    // What the absence produced (never less than nothing) becomes the economy's absence record;
    // with addToShown it adds to the one still shown (the welcome-back dialog stayed open through
    // a second absence).
    static CatchUpReport resumeGame(MapLogic& logic, bool showDialog,
                                    const std::function<void()>& afterLoop = {}, bool addToShown = false);
};

}  // namespace vh
