/*
 * A full late-game map is booted, its last world time is moved into the past, and the offline
 * catch-up is run over the gap. One test checks that a day away earns something and leaves the
 * number of entities unchanged. The other turns the resulting state into labelled text and
 * compares it with recorded figures, exactly and with no tolerance. The last world time must be
 * set before resuming, since the length of the absence is taken from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "simulation/offline_catch_up.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"

namespace vh {
namespace {

// Sums all four contexts, so an entity left behind in any of them shows up as a difference.
size_t entities(Contexts& c) {
    return c.game().GetEntities().size() + c.economic().GetEntities().size() +
           c.other().GetEntities().size() + c.input().GetEntities().size();
}

// A long absence on a full map: the economy keeps running (platforms run dry and are refuelled)
// and nothing piles up.
TEST(CatchUpLateGame, ADayAwayEarnsAndLeavesNoEntitiesBehind) {
    test::SavedLevel level;
    const int buildings = test::LateGameFixture::boot(level);
    // Guards the fixture: on a sparse map the checks below would pass without proving much.
    EXPECT_GE(buildings, 300);
    // Taken after the boot, so only what the catch-up itself creates or destroys can change the
    // count.
    const size_t before = entities(level.contexts());

    const int64_t now = level.utcClock().utcTicks();
    // The clock stays where it is and the saved time moves back by 24 * 3600 seconds' worth of
    // ticks. The LL suffix keeps the product in 64 bits.
    level.contexts().economic().ReplaceLastWorldTime(UtcTime(now - 24LL * 3600 * kTicksPerSecond));
    const CatchUpReport report = OfflineCatchUp::resumeGame(level.logic(), true);
    // One more than 86,400 / 10, so a day is covered in far fewer steps than it has seconds. The
    // count is fixed here because a different step size would also change what is earned.
    EXPECT_EQ(report.steps, 8641);
    // Refuelling the top platforms costs more than this map's miners earn; the bank carries it.
    EXPECT_GT(report.moneyAfter, EngNotation::zero);
    EXPECT_GT(report.scienceEarned(), EngNotation::zero);
    EXPECT_TRUE(report.showWelcomeBack);
    // Equal, not merely close: even one entity left over from the whole day fails the test.
    EXPECT_EQ(entities(level.contexts()), before);
    EXPECT_TRUE(level.log().errors().empty()) << level.log().errors().front();
}

// The figures an absence on the full map comes back with, to the last bit: what the player sees
// in the welcome-back dialog, the balances, both banks, every ship's fuel, every converter's store
// and the goals. A change that makes the catch-up cheaper must leave every one of them as
// it is; a change to the game's rules or to the fixture changes them on purpose, and the figures
// are taken anew from the failure's output.
std::string bits(const EngNotation& v) {
    // Hexadecimal floating point writes a double exactly, so equal text means equal bits. The part
    // after @ is the number's second field: "0x1.4p+5@0" is 1.25 * 32 = 40 with 0 there.
    char text[64];
    std::snprintf(text, sizeof text, "%a@%d", v.m, v.o);
    return text;
}

std::string bits(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// Collects the state in a fixed order. The comparison goes by position, so a figure added or moved
// here needs the same change in every expected list.
std::vector<std::pair<std::string, std::string>> figuresAfter(test::SavedLevel& level,
                                                              const CatchUpReport& report) {
    EconomicContext& economic = level.contexts().economic();
    GameContext& game = level.contexts().game();
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("steps", std::to_string(report.steps));
    out.emplace_back("money earned", bits(report.moneyEarned()));
    out.emplace_back("science earned", bits(report.scienceEarned()));
    // Read from the economic service and listed beside the report's own earnings, so the two
    // accounts of one absence can be compared.
    const AbsenceIncome& absence = *level.services().economic.absence;
    out.emplace_back("absence credits", bits(absence.credits));
    out.emplace_back("absence science", bits(absence.science));
    out.emplace_back("absence seconds", bits(absence.seconds));
    out.emplace_back("money", bits(economic.money().value));
    out.emplace_back("science", bits(economic.science().value));
    const MaxMoneyComponent& max = economic.maxMoney();
    out.emplace_back("max money", bits(max.credits) + " " + bits(max.science) + " " + bits(max.totalCredits) +
                                      " " + bits(max.totalScience));
    out.emplace_back("bank", bits(economic.energyBankEntity()->energy().value));
    out.emplace_back("x bank", bits(economic.xEnergyBankEntity()->energy().value));
    // Summed in double, where the order of addition can alter the last bits. A change in the order
    // in which the group yields its ships may therefore show up here even if no single ship
    // differs.
    double fuel = 0;
    int working = 0, dry = 0;
    EngNotation stores = EngNotation::zero;
    for (ecs::Entity* raw : game.GetGroup(GameMatcher::Fuel())) {
        auto* ship = static_cast<GameEntity*>(raw);
        fuel += ship->fuel().secondsLeft;
        working += ship->fuel().working ? 1 : 0;
        dry += ship->isOutOfFuel() ? 1 : 0;
    }
    // One total stands for every store, which keeps the expected list short; a mismatch tells that
    // some store differs, not which one.
    for (ecs::Entity* raw : game.GetGroup(GameMatcher::CollectedBuildingEnergy()))
        stores = stores + static_cast<GameEntity*>(raw)->collectedBuildingEnergy().collected;
    out.emplace_back("fuel",
                     bits(fuel) + " working " + std::to_string(working) + " dry " + std::to_string(dry));
    out.emplace_back("stores", bits(stores));
    const CurrentTimeComponent& clock = game.currentTime();
    out.emplace_back(
        "clock", bits(clock.timeSeconds) + " " + bits(clock.totalSeconds) + " " + bits(clock.offlineSeconds));
    std::string goals;
    for (ecs::Entity* raw : level.contexts().other().GetGroup(OtherMatcher::GoalState())) {
        auto* goal = static_cast<OtherEntity*>(raw);
        // The leading mark is the completion flag, not a sign: "+0x1.4p+5@0" is a completed goal
        // standing at 40, and "-0x0p+0@0" an unfinished one at zero. Each goal ends with a space,
        // the last one included.
        goals += (goal->isCompleted() ? "+" : "-") + bits(goal->goalState().current) + " ";
    }
    out.emplace_back("goals", goals);
    return out;
}

TEST(CatchUpLateGame, AbsencesComeBackWithTheSameFiguresToTheLastBit) {
    using Figures = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        // Given in seconds; the expected figures repeat it as "absence seconds", where 0x1.ep+9 is
        // 1.875 * 512 = 960, the sixteen minutes.
        double awaySeconds;
        Figures expected;
    };
    // A very long and a short absence. After twenty days no ship is working, after sixteen minutes
    // 147 still are, so the pair covers both a stalled and a running fleet. The short one takes
    // 193 steps, 960 / 5 + 1, and its clock starts with 0x1.e08p+9 = 961, one second past the
    // absence.
    const Case cases[] = {
        {20 * 24 * 3600.0,
         {
             {"steps", "14401"},
             {"money earned", "0x0p+0@0"},
             {"science earned", "0x1.c05bb823da68p+2@12"},
             {"absence credits", "0x0p+0@0"},
             {"absence science", "0x1.c05bb823da68p+2@12"},
             {"absence seconds", "0x1.a5ep+20"},
             {"money", "0x1.0cccccccccccdp+2@27"},
             {"science", "0x1.b333335149f05p+0@21"},
             {"max money",
              "0x1.0cccccccccccdp+2@27 0x1.b333335149f05p+0@21 0x1.0cccccccccccdp+2@27 "
              "0x1.b33333514a794p+0@21"},
             {"bank", "0x1.38d50e0df6c6dp+7@12"},
             {"x bank", "0x1.743435bfdb748p+6@12"},
             {"fuel", "0x1.40ef01p+24 working 0 dry 0"},
             {"stores", "0x1.906cdeca31a24p+2@15"},
             {"clock", "0x1.a5e01p+20 0x1.26ad84p+22 0x1.a5ep+20"},
             {"goals",
              "+0x1.4p+5@0 +0x1.26p+7@0 -0x0p+0@0 +0x1p+3@0 +0x1.1p+6@0 +0x1p+0@0 +0x1.0cccccccccccdp+2@27 "
              "+0x1.38p+5@0 +0x1.0cccccccccccdp+2@27 "},
         }},
        {16 * 60.0,
         {
             {"steps", "193"},
             {"money earned", "0x0p+0@0"},
             {"science earned", "0x1.f0d703da8c8p+1@9"},
             {"absence credits", "0x0p+0@0"},
             {"absence science", "0x1.f0d703da8c8p+1@9"},
             {"absence seconds", "0x1.ep+9"},
             {"money", "0x1.0cccccccccccdp+2@27"},
             {"science", "0x1.b333333337785p+0@21"},
             {"max money",
              "0x1.0cccccccccccdp+2@27 0x1.b333333337785p+0@21 0x1.0cccccccccccdp+2@27 "
              "0x1.b3333333377ep+0@21"},
             {"bank", "0x1.38d50e0df6c6dp+7@12"},
             {"x bank", "0x1.743435bfdb748p+6@12"},
             {"fuel", "0x1.6ec54p+18 working 147 dry 0"},
             {"stores", "0x1.6f41e3868e92cp+6@12"},
             {"clock", "0x1.e08p+9 0x1.7a8908p+21 0x1.ep+9"},
             {"goals",
              "+0x1.4p+5@0 +0x1.26p+7@0 -0x0p+0@0 +0x1p+3@0 +0x1.1p+6@0 +0x1p+0@0 +0x1.0cccccccccccdp+2@27 "
              "+0x1.38p+5@0 +0x1.0cccccccccccdp+2@27 "},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("away " + std::to_string(c.awaySeconds) + " s");
        // A new level for each case, so the first absence cannot leave money, fuel or goals behind
        // for the second.
        test::SavedLevel level;
        test::LateGameFixture::boot(level);
        const int64_t now = level.utcClock().utcTicks();
        level.contexts().economic().ReplaceLastWorldTime(
            UtcTime(now - static_cast<int64_t>(c.awaySeconds * static_cast<double>(kTicksPerSecond))));
        const CatchUpReport report = OfflineCatchUp::resumeGame(level.logic(), true);
        EXPECT_TRUE(report.showWelcomeBack);
        const Figures figures = figuresAfter(level, report);
        // A mismatch in length is reported without stopping, and the loop runs to the shorter
        // list, so every figure both lists have is still printed when the expected values must be
        // renewed.
        EXPECT_EQ(figures.size(), c.expected.size());
        for (size_t i = 0; i < std::min(figures.size(), c.expected.size()); ++i) {
            // The labels are compared too, so a shifted list fails by name instead of setting one
            // figure against another.
            EXPECT_EQ(figures[i].first, c.expected[i].first);
            EXPECT_EQ(figures[i].second, c.expected[i].second) << figures[i].first;
        }
        // The message asks for the first error only when the check fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(level.log().errors().empty()) << level.log().errors().front();
    }
}

}  // namespace
}  // namespace vh
