#pragma once
// A goal-aware greedy player for balance checks. It plays one level from a new game through the
// game's own commands: at every check-in it collects the converters' stores, sends the train,
// refuels the platforms, clears weeds and rocks, buys the research it needs and then, while the
// credits last, whatever pays back soonest (a building on a free cell, a better building in place
// of a worse one, a converter refitted with its platforms, a refiller for an area, an upgrade
// level, the next area). Between check-ins the level runs on: with the
// regular step while the player keeps the game open, through the offline catch-up while away.
#include <optional>
#include <string>
#include <vector>

namespace vh::test {

struct BalanceProfile {
    std::string name;
    // Seconds between two check-ins while playing.
    double checkInSeconds = 30;
    // When both are set: plays for activeSeconds, then is away for awaySeconds, and again.
    double activeSeconds = 0;
    double awaySeconds = 0;
    // Whether the converters' own stores are collected by tapping them; without, the chain
    // pays only through the offices and the train.
    bool tapsConverters = true;
    // Absences of at least this length go through the offline catch-up; shorter pauses keep
    // the game open and run the regular step.
    static constexpr double kClosedAtSeconds = 60;
};

struct BalanceRun {
    struct Goal {
        std::string id;
        std::optional<double> seconds;  // player's time to the goal, none when not reached
    };
    std::string level;
    std::string profile;
    std::vector<Goal> goals;
    // All goals met: the level's time.
    std::optional<double> completedSeconds;
    // The ascension offered (seconds) and taken on this level.
    std::optional<double> ascensionSeconds;
    double playedSeconds = 0;
    int purchases = 0;
    // Interstitial advertisements the player would be shown on this level, from the map
    // screen's rule: one when a panel closes (here: at every check-in) once the period has run
    // since the last one, counted from the game's start; the welcome-back dialog moves the last
    // one back by half a period. Threads of the tutorial, which also hold them back, are not
    // played here, so the count is an upper bound.
    int interstitials = 0;
    double openSeconds = 0;
    // Platforms refuelled by hand, and when the last of them was.
    int handRefills = 0;
    std::optional<double>
        lastHandRefillSeconds;  // time the game was open (the check-ins' play, not the absences)
    // Player's buildings that stood on the tutorial's converter cells when the thread that
    // clears those cells would start (the platforms researched, on a tutorial level).
    std::vector<std::string> tutorialCellsBuilt;
    std::vector<std::string> errors;  // error lines the game logged
    double finalIncome = 0;           // credits per second at the end, model estimate
    // Absences from the save the run ended with, each from that same save.
    struct Absence {
        double seconds = 0;
        double moneyBefore = 0;
        double moneyAfter = 0;
        double activeIncome = 0;  // the player's credits per second just before leaving
        bool negativeMoney = false;
    };
    std::vector<Absence> absences;
};

// Plays levelId from a new game with the profile for at most maxSeconds of the player's time.
// The design data must be loadable from the packed assets.
// With absences, the player then prepares for leaving (refillers, converter store levels), plays
// ten minutes to measure its active income, saves, and that save is left for each absence in turn.
BalanceRun playLevel(const std::string& levelId, const BalanceProfile& profile, double maxSeconds,
                     const std::vector<double>& absences = {});

// The profiles of the balance table: check-ins every 30 s, 10 min and 1 h, 15 minutes of play
// followed by two hours away, and every 10 min without ever tapping a converter.
std::vector<BalanceProfile> balanceProfiles();

}  // namespace vh::test
