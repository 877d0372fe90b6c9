// The developer resource cheats as the step applies them.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/listeners.h"
#include "platform/log.h"
#include "simulation/map_logic.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

// Shorthand for a number given as mantissa and power of ten: big(200.1, 3) is 200,100.
EngNotation big(double mantissa, int order = 0) {
    return EngNotation(mantissa, order);
}

// What an energy bank holds and the most it can hold, kept apart because a reset changes the first
// and leaves the second.
struct Bank {
    EngNotation value, capacity;
};

struct Holdings {
    EngNotation money, science;
    std::optional<int> gold;  // none: the level has no Gold component yet
    Bank bank, xbank;
};

// Overwrites the level's holdings directly, without a step. When gold is none the component is not
// created, which is how the first case gets a level that has no gold yet.
void give(LevelHarness& h, const Holdings& s) {
    EconomicContext& economic = h.contexts.economic();
    economic.ReplaceMoney(s.money);
    economic.ReplaceScience(s.science);
    if (s.gold) h.contexts.game().ReplaceGold(*s.gold);
    economic.energyBankEntity()->ReplaceEnergy(s.bank.value, s.bank.capacity);
    economic.xEnergyBankEntity()->ReplaceEnergy(s.xbank.value, s.xbank.capacity);
}

// One command goes through the map logic's own entry point, several are queued into one step.
void issue(LevelHarness& h, const std::vector<CheatType>& commands) {
    if (commands.size() == 1) {
        h.logic.PlayerCheat(commands.front());
        return;
    }
    // All the commands exist before the step begins, so they are handled in one pass in the order
    // they were created. The cases that add twice or reset and then add depend on this order.
    for (CheatType type : commands) h.contexts.input().CreateEntity().AddInputCheat(type);
    h.step();
}

// Adding gives (held + 1) * 100 for money and science and 1000 more gold: 5 becomes 600, and 2,000
// becomes 200,100. A second add starts from 600 and gives 60,100. The doubling cheat gives held *
// 2 + 100 and 100 more gold, so 3e9 becomes 6,000,000,100, which is big(6.0000001, 9).
TEST(CheatCommand, RewritesTheHoldingsByItsFormula) {
    struct Case {
        const char* name;
        Holdings before;
        std::vector<CheatType> commands;
        Holdings after;
    };
    // The two banks differ in both numbers, so a cheat that mixed them up would show in the
    // comparison.
    const Bank bank{big(50), big(80)}, xbank{big(7, 3), big(20, 3)};
    const Case cases[] = {
        {"add to an empty level creates gold",
         {big(0), big(0), std::nullopt, bank, xbank},
         {CheatType::AddResources},
         {big(100), big(100), 1000, bank, xbank}},
        {"add multiplies what is held",
         {big(5), big(2, 3), 40, bank, xbank},
         {CheatType::AddResources},
         {big(600), big(200.1, 3), 1040, bank, xbank}},
        {"the second add reads the first one's result",
         {big(5), big(0), 0, bank, xbank},
         {CheatType::AddResources, CheatType::AddResources},
         {big(60.1, 3), big(10.1, 3), 2000, bank, xbank}},
        {"doubling keeps the order of a big number",
         {big(3, 9), big(1.5, 6), 1, bank, xbank},
         {CheatType::AddResourcesx2},
         {big(6.0000001, 9), big(3.0001, 6), 101, bank, xbank}},
        {"gold alone",
         {big(5), big(6), 7, bank, xbank},
         {CheatType::Add100Gold},
         {big(5), big(6), 107, bank, xbank}},
        {"reset empties the banks but keeps their capacity",
         {big(9, 6), big(4, 3), 250, bank, xbank},
         {CheatType::ResetResources},
         {big(0), big(0), 0, {big(0), big(80)}, {big(0), big(20, 3)}}},
        {"reset then add starts again from nothing",
         {big(9, 6), big(4, 3), 250, bank, xbank},
         {CheatType::ResetResources, CheatType::AddResources},
         {big(100), big(100), 1000, {big(0), big(80)}, {big(0), big(20, 3)}}},
        {"resetting the marks leaves the holdings alone",
         {big(5), big(6), 7, bank, xbank},
         {CheatType::ResetMax},
         {big(5), big(6), 7, bank, xbank}},
    };
    // Each case gets a level of its own, so no holdings or queued commands carry over from the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelHarness h;
        give(h, c.before);
        LogCapture log;
        issue(h, c.commands);

        const EconomicContext& economic = h.contexts.economic();
        EXPECT_EQ(economic.money().value, c.after.money);
        EXPECT_EQ(economic.science().value, c.after.science);
        // Stops the test before the gold is read, since the first case starts without the
        // component. Every expected result names a gold count, so the optional on the next line is
        // never empty.
        ASSERT_TRUE(h.contexts.game().hasGold());
        EXPECT_EQ(h.contexts.game().gold().value, *c.after.gold);
        const EnergyComponent& e = economic.energyBankEntity()->energy();
        EXPECT_EQ(e.value, c.after.bank.value);
        EXPECT_EQ(e.maxValue, c.after.bank.capacity);
        const EnergyComponent& x = economic.xEnergyBankEntity()->energy();
        EXPECT_EQ(x.value, c.after.xbank.value);
        EXPECT_EQ(x.maxValue, c.after.xbank.capacity);
        EXPECT_EQ(h.contexts.input().GetGroup(InputMatcher::InputCheat()).count(), 0u)
            << "commands live one step";
        // The message is built only when the check fails, which means there is at least one error
        // for front() to return.
        EXPECT_EQ(log.count(LogLevel::Error), 0) << log.errors().front();
    }
}

TEST(CheatCommand, ResetMaxClearsTheHighWaterMarks) {
    LevelHarness h({.money = 40});
    EconomicContext& economic = h.contexts.economic();
    economic.ReplaceScience(big(12));
    // The marks start far above the 40 money and 12 science held, so a mark the reset missed would
    // stand out.
    economic.ReplaceMaxMoney(big(5, 6), big(3, 3), big(9, 9), big(1, 4));
    h.logic.PlayerCheat(CheatType::ResetMax);
    // The same step's balance raises the marks back to what is held now, and no higher.
    const MaxMoneyComponent& max = economic.maxMoney();
    EXPECT_EQ(max.credits, big(40));
    EXPECT_EQ(max.science, big(12));
    EXPECT_EQ(max.totalCredits, big(40));
    EXPECT_EQ(max.totalScience, big(12));
}

// Writes each notification down as text, in the order it arrives, so a test can look for one exact
// value or compare the whole list.
struct Heard : IAnyMoneyListener, IAnyScienceListener, IAnyGoldListener, IEnergyListener {
    std::vector<std::string> calls;
    void OnAnyMoney(EconomicEntity&, const EngNotation& v) override {
        calls.push_back("money " + v.ToString());
    }
    void OnAnyScience(EconomicEntity&, const EngNotation& v) override {
        calls.push_back("science " + v.ToString());
    }
    void OnAnyGold(GameEntity&, int32_t v) override { calls.push_back("gold " + std::to_string(v)); }
    void OnEnergy(EconomicEntity&, const EngNotation& v, const EngNotation& max) override {
        calls.push_back("energy " + v.ToString() + "/" + max.ToString());
    }
    // Matches the whole text of a call at any position, so the order between different kinds of
    // listener does not matter.
    bool has(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

TEST(CheatCommand, ListenersHearTheNewValuesInTheSameStep) {
    LevelHarness h({.money = 5});
    EconomicContext& economic = h.contexts.economic();
    economic.energyBankEntity()->ReplaceEnergy(big(50), big(80));
    economic.xEnergyBankEntity()->ReplaceEnergy(big(7), big(20));
    h.contexts.game().ReplaceGold(3);
    h.step();  // the setup's own changes are heard and out of the way

    Heard heard;
    // Money, science and gold listeners hear a change anywhere in their context and can sit on any
    // entity there. The energy listeners go on the bank entities themselves, since they hear only
    // their own entity.
    EconomicEntity& carrier = economic.CreateEntity();
    carrier.AddAnyMoneyListener(&heard);
    carrier.AddAnyScienceListener(&heard);
    h.contexts.game().CreateEntity().AddAnyGoldListener(&heard);
    economic.energyBankEntity()->AddEnergyListener(&heard);
    economic.xEnergyBankEntity()->AddEnergyListener(&heard);

    // The map logic runs the step itself, so the calls are in the list on return: (5 + 1) * 100 =
    // 600 money, (0 + 1) * 100 = 100 science and 3 + 1000 = 1003 gold.
    h.logic.PlayerCheat(CheatType::AddResources);
    EXPECT_TRUE(heard.has("money " + big(600).ToString()));
    EXPECT_TRUE(heard.has("science " + big(100).ToString()));
    EXPECT_TRUE(heard.has("gold 1003"));

    // Forgets the first command's calls, so the checks below can be met only by the reset.
    heard.calls.clear();
    h.logic.PlayerCheat(CheatType::ResetResources);
    EXPECT_TRUE(heard.has("money " + big(0).ToString()));
    EXPECT_TRUE(heard.has("gold 0"));
    // Both banks now report zero, and the capacity in the text, 80 or 20, tells which bank was
    // heard.
    EXPECT_TRUE(heard.has("energy " + big(0).ToString() + "/" + big(80).ToString()));
    EXPECT_TRUE(heard.has("energy " + big(0).ToString() + "/" + big(20).ToString()));
}

TEST(CheatCommand, AnUnknownTypeIsLoggedAndSkippedWhileTheRestOfTheStepRuns) {
    // Tries values on both sides of the valid range: a negative one, a small one and one far
    // beyond it.
    for (int bad : {5, -1, 1000}) {
        SCOPED_TRACE(bad);
        LevelHarness h;
        Heard heard;
        h.contexts.game().CreateEntity().AddAnyGoldListener(&heard);
        LogCapture log;
        InputContext& input = h.contexts.input();
        // The bad command stands between two good ones, so the test shows that what came before it
        // is kept and what comes after it still runs.
        input.CreateEntity().AddInputCheat(CheatType::AddResources);
        input.CreateEntity().AddInputCheat(static_cast<CheatType>(bad));
        input.CreateEntity().AddInputCheat(CheatType::Add100Gold);
        h.step();

        EXPECT_EQ(h.money(), big(100));
        EXPECT_EQ(h.contexts.game().gold().value, 1100) << "the command after the bad one applies";
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_TRUE(log.contains(LogLevel::Error, "cheat type out of range " + std::to_string(bad)));
        // Gold changes twice in this step, to 1000 and then to 1100, but the listener is called
        // once, with the final value.
        EXPECT_EQ(heard.calls, std::vector<std::string>{"gold 1100"}) << "the step's listeners still ran";
        EXPECT_EQ(input.GetGroup(InputMatcher::InputCheat()).count(), 0u);
    }
}

TEST(CheatCommand, GoldStopsAtTheLargestCountInsteadOfWrapping) {
    LevelHarness h;
    // Starts 50 below the largest 32-bit count. Adding 100 would pass it by 50, so the result has
    // to stay at the limit.
    h.contexts.game().ReplaceGold(std::numeric_limits<int32_t>::max() - 50);
    h.logic.PlayerCheat(CheatType::Add100Gold);
    EXPECT_EQ(h.contexts.game().gold().value, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace vh
