// The welcome-back dialog after a real absence on a running level: what it shows and that it
// stands still, the continue button, the once-per-absence multipliers under quick taps, the weed count,
// and a second absence while the dialog is open under another screen.
#include "screens/resume_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/localization.h"
#include "platform/ads.h"
#include "resume_game_fixture.h"
#include "simulation/map_logic.h"
#include "values/utils.h"

namespace vh {
namespace {

using test::WelcomeFixture;

constexpr double kHour = 3600;

TEST(WelcomeBack, ShowsTheAbsenceAsMeasuredAndContinueEndsIt) {
    WelcomeFixture f;
    const EngNotation before = f.economic().money().value;
    ASSERT_TRUE(f.awayFor(2 * kHour).showWelcomeBack);
    ASSERT_EQ(f.h.current(), &f.state());
    ResumeGameWindow& w = f.window();
    EXPECT_FALSE(w.dialog->ButtonClose->gameObject().activeSelf());
    const std::string twoHours =
        Utils::smartDurationReplaceMinutes(Localization::Localize("resumegame.timepassed"), 120);
    EXPECT_EQ(w.TextDuration->text(), twoHours);
    EXPECT_FALSE(w.ButtonWeeds->gameObject().activeInHierarchy()) << "no weeds, no pesticide";

    // The gains are what the absence produced; the level runs on under the dialog, and the time
    // and the gains shown stand still.
    const EngNotation earned = f.economic().money().value - before;
    ASSERT_GT(earned, 0.0);
    f.h.advance(1);
    EXPECT_EQ(w.TextCredits->text(), earned.ToString());
    for (int i = 0; i < 130; ++i) f.step();
    ASSERT_GT(f.economic().money().value - before, earned);
    f.h.advance(1);
    EXPECT_EQ(w.TextCredits->text(), earned.ToString());
    EXPECT_EQ(w.TextDuration->text(), twoHours);

    Ads::lastInterstitialTime = 0;
    ASSERT_TRUE(f.h.tap("ResumeGameWindow/ButtonContinue"));
    EXPECT_EQ(f.h.depth(), 0u);
    EXPECT_NE(f.h.current(), &f.state());
    const LastStatsComponent last = f.economic().lastStats();
    EXPECT_FALSE(last.away);
    EXPECT_EQ(last.seconds, 0.0f);
    EXPECT_EQ(last.credits, f.economic().money().value);
    EXPECT_TRUE(f.level.contexts().other().isNeedSaveGame());
    // The next interstitial waits for the second half of its period, not for a whole one.
    const double period = GGlobal::config->adInterstitialPeriodMinutes * 60;
    EXPECT_NEAR(Ads::lastInterstitialTime, f.h.engine.time().unscaledTime() - period / 2, 0.1);
}

// The store button's own guard lets a second tap through after half a second; the dialog holds
// the multiplier until its step has applied it, and then shows it as used.
TEST(WelcomeBack, AMultiplierAppliesOnceAndThenShowsAsUsed) {
    WelcomeFixture f;
    const GStore& item = GStore::get("income_x");
    f.level.contexts().game().ReplaceGold(item.goldPrice * 2);
    const EngNotation before = f.economic().money().value;
    ASSERT_TRUE(f.awayFor(2 * kHour).showWelcomeBack);
    const EngNotation earned = f.economic().money().value - before;
    SimpleButton2& button = *f.window().Button3x->getButton();
    EXPECT_TRUE(button.isEnabled());

    ASSERT_TRUE(f.h.tap("ResumeGameWindow/Button3x"));
    f.h.advance(0.5);
    ASSERT_TRUE(f.h.tap("ResumeGameWindow/Button3x"));
    size_t commands = 0;
    for (InputEntity* e : f.level.contexts().input().GetEntities())
        commands += e->hasInputPurchaseStore() ? 1 : 0;
    EXPECT_EQ(commands, 1u);
    const EngNotation beforeStep = f.economic().money().value;
    f.step();

    EXPECT_EQ(f.level.contexts().game().gold().value, item.goldPrice);
    EXPECT_GE(f.economic().money().value, beforeStep + earned * static_cast<double>(item.value - 1));
    EXPECT_TRUE(f.economic().lastStats().usedIncomeX);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.hasDisabledFlag(SimpleButtonFlags::AlreadyPurchased));
    EXPECT_NE(button.Text[1]->text().find(Utils::createTMPSprite("completed")), std::string::npos);
    EXPECT_EQ(f.window().Button2x->getButton()->Text[1]->text().find(Utils::createTMPSprite("completed")),
              std::string::npos);

    // A tap on the used one makes nothing.
    f.h.advance(1);
    ASSERT_TRUE(f.h.tap("ResumeGameWindow/Button3x"));
    EXPECT_TRUE(f.level.contexts().input().GetEntities().empty());
}

// The dialog's gains are what the absence produced, however the absence record reads: a save
// with no pause record, or balances spent below the record's, show neither the whole balance nor
// less than nothing, and a multiplier multiplies only the absence's gains.
TEST(WelcomeBack, TheGainsAreWhatTheAbsenceProduced) {
    struct Case {
        const char* name;
        bool pauseRecord;
        double recordCredits;  // the absence record's balance, when there is no pause record
    };
    const Case cases[] = {
        {"the pause's record", true, 0},
        {"no pause record", false, 0},
        {"a record above the balance", false, 1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WelcomeFixture f;
        f.economic().ReplaceMoney(EngNotation(488, 3));
        if (!c.pauseRecord)
            f.economic().ReplaceLastStats(EngNotation::zero, EngNotation(c.recordCredits, 0), 0, true, false,
                                          false);
        const GStore& item = GStore::get("income_x");
        f.level.contexts().game().ReplaceGold(item.goldPrice);
        const CatchUpReport report = f.awayFor(kHour, c.pauseRecord);
        ASSERT_TRUE(report.showWelcomeBack);
        const EngNotation produced = report.moneyEarned();
        ASSERT_GT(produced, 0.0);
        ASSERT_LT(produced, EngNotation(488, 3)) << "an hour of one miner earns less than the bank";
        ResumeGameWindow& w = f.window();
        f.h.advance(1);
        EXPECT_EQ(w.TextCredits->text(), produced.ToString());
        EXPECT_EQ(w.TextDuration->text(),
                  Utils::smartDurationReplaceMinutes(Localization::Localize("resumegame.timepassed"), 60));

        const EngNotation bank = f.economic().money().value;
        ASSERT_TRUE(f.h.tap("ResumeGameWindow/Button3x"));
        f.step();
        const EngNotation added = f.economic().money().value - bank;
        const EngNotation extra = produced * static_cast<double>(item.value - 1);
        EXPECT_GE(added, extra);
        EXPECT_LT(added, extra + produced / 10.0) << "the multiplier adds to the absence's gains only";
        f.h.advance(1);
        EXPECT_EQ(w.TextCredits->text(), (produced * static_cast<double>(item.value)).ToString());
    }
}

TEST(WelcomeBack, CountsGrownWeedsByLevel) {
    WelcomeFixture f;
    GameContext& game = f.level.contexts().game();
    struct Weed {
        int level;
        bool removed;
    };
    for (const Weed w : {Weed{1, false}, Weed{1, false}, Weed{2, false}, Weed{2, true}, Weed{3, false}}) {
        GameEntity& e = game.CreateEntity();
        e.AddWeed(w.level);
        e.isRemoved(w.removed);
    }
    ASSERT_TRUE(f.awayFor(2 * kHour).showWelcomeBack);
    EXPECT_EQ(f.window().TextWeed1->text(), "3") << "each live weed once, whether young or grown";
    EXPECT_TRUE(f.window().ButtonWeeds->gameObject().activeInHierarchy());
    EXPECT_FALSE(f.window().TextWeed2->gameObject().activeSelf());
}

// The dialog shows only what offers something: the weed row when weeds grew, the multipliers when
// the absence earned at least a minute of the miners' income.
TEST(WelcomeBack, ShowsTheWeedsAndTheMultipliersOnlyWhenTheyOfferSomething) {
    struct Case {
        const char* name;
        bool minerRuns;
        int weeds;
        bool weedsShown, offersShown;
    };
    const Case cases[] = {
        {"a colony at work, no weeds", true, 0, false, true},
        {"a colony at work, weeds grown", true, 2, true, true},
        {"a colony that stood still", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WelcomeFixture f;
        if (!c.minerRuns) {
            std::vector<Point> built;
            for (ecs::Entity* e : f.level.contexts().game().GetGroup(GameMatcher::Building()))
                if (auto* b = static_cast<GameEntity*>(e); b->hasPosition())
                    built.push_back(b->position().value);
            ASSERT_FALSE(built.empty());
            f.level.logic().PlayerErase(built);
            for (int i = 0; i < 4; ++i) f.step();
        }
        for (int i = 0; i < c.weeds; ++i) f.level.contexts().game().CreateEntity().AddWeed(1);
        ASSERT_TRUE(f.awayFor(2 * kHour).showWelcomeBack);
        ResumeGameWindow& w = f.window();
        ASSERT_FALSE(w.weedObjects.empty());
        EXPECT_EQ(w.weedObjects.front().get()->activeSelf(), c.weedsShown);
        ASSERT_NE(w.Offers.get(), nullptr);
        EXPECT_EQ(w.Offers->activeSelf(), c.offersShown) << w.TextCredits->text();
        // What shows stands one row under the other, Continue just under the last and the panel's
        // foot just under Continue: a hidden row leaves no hole in the panel.
        f.h.frame();
        const UiRect panel = rectOf(w.dialog->gameObject()).worldBounds();
        const UiRect next = rectOf(w.ButtonContinue->gameObject()).worldBounds();
        GameObject* earned = w.gameObject().findDeep("Earned");
        ASSERT_NE(earned, nullptr);
        float lowest = rectOf(*earned).worldBounds().y;
        for (GameObject* row : {w.weedObjects.front().get(), w.Offers.get()})
            if (row->activeInHierarchy()) lowest = std::min(lowest, rectOf(*row).worldBounds().y);
        const float gap = lowest - next.max().y;
        EXPECT_GT(gap, 0) << "Continue overlaps the rows";
        EXPECT_LT(gap, 0.05f * panel.height);
        EXPECT_GT(next.y, panel.y);
        EXPECT_LT(next.y - panel.y, 0.05f * panel.height);
    }
}

// Paused under another screen, the dialog is not pushed again by the next return: its buttons
// and listeners stay its own, and the one dialog still closes cleanly.
TEST(WelcomeBack, ASecondReturnWhileTheDialogIsUnderAnotherScreenIsRefused) {
    WelcomeFixture f;
    ASSERT_TRUE(f.awayFor(2 * kHour).showWelcomeBack);
    States::Instance().Push(States::State<test::WelcomeOtherState>());
    ASSERT_TRUE(ResumeGameState::isOpen());
    EXPECT_FALSE(ResumeGameState::open());
    EXPECT_EQ(f.h.depth(), 2u) << "the map and the dialog, paused";
    States::Pop();
    f.h.frame();
    ASSERT_EQ(f.h.current(), &f.state());
    ASSERT_TRUE(f.h.tap("ResumeGameWindow/ButtonContinue"));
    EXPECT_FALSE(ResumeGameState::isOpen());
    EXPECT_TRUE(ResumeGameState::open()) << "the next absence shows it again";
}

}  // namespace
}  // namespace vh
