// The balance check: plays each level named on the command line (all of them without one) with
// every way of playing of the balance table and prints the player's time to each goal. Fails when
// a goal is not reached within 100 hours, when a level's time, its first goal or its longest wait
// between two goals leaves its band for the player the band is written for, when a new player
// would see interstitials on the tutorial level or more than about one per ten minutes of play
// after it, when the last level does not offer its ascension, when an absence ends with less
// money, or when an hour away pays less than a quarter of an hour's play.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/records.h"
#include "support/balance_player.h"

namespace {

using vh::test::BalanceProfile;
using vh::test::BalanceRun;

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kLimit = 100 * kHour;
constexpr double kFairShare = 0.25;

struct Band {
    std::string level;
    std::string profile;
    double from;
    double to;
    // The first goal met by then, and no longer wait between two goals (or from the start to
    // the first) than this.
    double firstGoal;
    double longestGap;
};

// How long each level should take the player it is written for, and how its goals follow one
// another for that player.
const Band kBands[] = {
    {"level0", "every 30 s", 8 * kMinute, 20 * kMinute, 10 * kMinute, 10 * kMinute},
    {"level1", "every 10 min", 1 * kHour, 3 * kHour, 30 * kMinute, 65 * kMinute},
    {"level2", "every 10 min", 8 * kHour, 24 * kHour, 1 * kHour, 6 * kHour},
    // The chain alone, without the converters' stores: offices, batteries and the train carry it.
    {"level2", "10 min, no taps", 8 * kHour, 30 * kHour, 1 * kHour, 7 * kHour},
};

// A new player sees no interstitial advertisement on the tutorial level, and at most about one
// per ten minutes of play after it.
constexpr double kPlayPerInterstitial = 10 * kMinute;

std::optional<double> firstGoal(const BalanceRun& r) {
    std::optional<double> first;
    for (const BalanceRun::Goal& g : r.goals)
        if (g.seconds && (!first || *g.seconds < *first)) first = g.seconds;
    return first;
}

// The longest wait from the level's start to its first goal or between two goals met in turn;
// none when a goal was not met.
std::optional<double> longestGap(const BalanceRun& r) {
    std::vector<double> times{0};
    for (const BalanceRun::Goal& g : r.goals) {
        if (!g.seconds) return std::nullopt;
        times.push_back(*g.seconds);
    }
    std::sort(times.begin(), times.end());
    double gap = 0;
    for (size_t i = 1; i < times.size(); ++i) gap = std::max(gap, times[i] - times[i - 1]);
    return gap;
}

std::string duration(const std::optional<double>& seconds) {
    if (!seconds) return "-";
    char text[32];
    if (*seconds >= 48 * kHour)
        std::snprintf(text, sizeof text, "%.0f days", *seconds / (24 * kHour));
    else if (*seconds < kHour)
        std::snprintf(text, sizeof text, "%.0f min", *seconds / kMinute);
    else
        std::snprintf(text, sizeof text, "%.1f h", *seconds / kHour);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> levels;
    double limit = kLimit;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --hours H: a shorter limit while tuning; --profile NAME: one way of playing only.
        if (arg == "--hours" && i + 1 < argc) {
            limit = std::stod(argv[++i]) * kHour;
        } else if (arg == "--profile" && i + 1 < argc) {
            only.emplace_back(argv[++i]);
        } else {
            levels.push_back(arg);
        }
    }
    if (levels.empty()) levels = {"level0", "level1", "level2"};
    std::vector<BalanceProfile> profiles;
    for (const BalanceProfile& p : vh::test::balanceProfiles())
        if (only.empty() || std::find(only.begin(), only.end(), p.name) != only.end()) profiles.push_back(p);
    int failures = 0;
    auto fail = [&failures](const std::string& line) {
        std::printf("FAIL %s\n", line.c_str());
        ++failures;
    };

    for (const std::string& level : levels) {
        std::vector<BalanceRun> runs;
        // The ten-minute player's colony is also left for an hour, three hours (what the converter
        // stores hold once their upgrades are bought), a day and twenty days.
        const std::vector<double> absences = {kHour, 3 * kHour, 24 * kHour, 20 * 24 * kHour};
        for (const BalanceProfile& p : profiles)
            runs.push_back(vh::test::playLevel(level, p, limit,
                                               p.name == "every 10 min" ? absences : std::vector<double>{}));

        std::printf("\n%s: player's time to each goal\n", level.c_str());
        std::printf("  %-22s", "goal");
        for (const BalanceRun& r : runs) std::printf(" | %-16s", r.profile.c_str());
        std::printf("\n");
        for (size_t g = 0; g < runs.front().goals.size(); ++g) {
            std::printf("  %-22s", runs.front().goals[g].id.c_str());
            for (const BalanceRun& r : runs) std::printf(" | %-16s", duration(r.goals[g].seconds).c_str());
            std::printf("\n");
        }
        std::printf("  %-22s", "level complete");
        for (const BalanceRun& r : runs) std::printf(" | %-16s", duration(r.completedSeconds).c_str());
        std::printf("\n  %-22s", "ascension offered");
        for (const BalanceRun& r : runs) std::printf(" | %-16s", duration(r.ascensionSeconds).c_str());
        std::printf("\n  %-22s", "longest wait for a goal");
        for (const BalanceRun& r : runs) std::printf(" | %-16s", duration(longestGap(r)).c_str());
        std::printf("\n  %-22s", "hand refuels (last)");
        for (const BalanceRun& r : runs)
            std::printf(
                " | %-16s",
                (std::to_string(r.handRefills) + " (" + duration(r.lastHandRefillSeconds) + ")").c_str());
        std::printf("\n  %-22s", "interstitials");
        for (const BalanceRun& r : runs) std::printf(" | %-16d", r.interstitials);
        if (vh::GLevel::get(level).tutorial) {
            // This player does not follow the tutorial: what it built where the converter thread
            // clears its cells is what the thread pays back.
            std::printf("\n  %-22s", "on converter cells");
            for (const BalanceRun& r : runs) std::printf(" | %-16zu", r.tutorialCellsBuilt.size());
        }
        std::printf("\n  %-22s", "purchases");
        for (const BalanceRun& r : runs) std::printf(" | %-16d", r.purchases);
        std::printf("\n  %-22s", "income at the end /s");
        for (const BalanceRun& r : runs) std::printf(" | %-16.3g", r.finalIncome);
        std::printf("\n");

        for (const BalanceRun& r : runs) {
            for (const BalanceRun::Goal& g : r.goals)
                if (!g.seconds)
                    fail(level + " (" + r.profile + "): goal " + g.id + " not reached in " + duration(limit));
            for (const std::string& e : r.errors) fail(level + " (" + r.profile + "): the game logged: " + e);
            for (const Band& b : kBands) {
                if (b.level != level || b.profile != r.profile || !r.completedSeconds) continue;
                if (*r.completedSeconds < b.from || *r.completedSeconds > b.to)
                    fail(level + " (" + r.profile + "): complete after " + duration(r.completedSeconds) +
                         ", outside " + duration(b.from) + " to " + duration(b.to));
                if (const auto first = firstGoal(r); first && *first > b.firstGoal)
                    fail(level + " (" + r.profile + "): the first goal after " + duration(first) +
                         ", later than " + duration(b.firstGoal));
                if (const auto gap = longestGap(r); gap && *gap > b.longestGap)
                    fail(level + " (" + r.profile + "): " + duration(gap) + " between two goals, more than " +
                         duration(b.longestGap));
            }
            if (vh::GLevel::get(level).tutorial && r.interstitials > 0)
                fail(level + " (" + r.profile + "): " + std::to_string(r.interstitials) +
                     " interstitials on the tutorial level");
            if (r.interstitials > 1 + r.openSeconds / kPlayPerInterstitial)
                fail(level + " (" + r.profile + "): " + std::to_string(r.interstitials) +
                     " interstitials in " + duration(r.openSeconds) + " of play");
        }
        for (const BalanceRun& r : runs) {
            for (const BalanceRun::Absence& a : r.absences) {
                const double active = a.activeIncome * a.seconds;
                std::printf(
                    "  away %-8s from %.3g credits: %.3g after collecting (%+.3g, %.0f%% of active play's "
                    "%.3g)\n",
                    duration(a.seconds).c_str(), a.moneyBefore, a.moneyAfter, a.moneyAfter - a.moneyBefore,
                    active > 0 ? 100 * (a.moneyAfter - a.moneyBefore) / active : 0.0, active);
                if (a.negativeMoney)
                    fail(level + ": money below zero after " + duration(a.seconds) + " away");
                if (a.moneyAfter < a.moneyBefore)
                    fail(level + ": less money after " + duration(a.seconds) + " away than before");
                // An hour away pays a fair share of an hour's play, except on the tutorial level,
                // whose catch-up the game cuts short.
                if (a.seconds == kHour && !vh::GLevel::get(level).tutorial &&
                    a.moneyAfter - a.moneyBefore < kFairShare * active)
                    fail(level + ": an hour away pays less than a quarter of an hour's play");
            }
        }
        if (level == "level2")
            for (const BalanceRun& r : runs)
                if (!r.ascensionSeconds)
                    fail(level + " (" + r.profile + "): the ascension was never offered");
    }
    std::printf("\n%s\n", failures == 0 ? "balance check passed" : "balance check FAILED");
    return failures == 0 ? 0 : 1;
}
