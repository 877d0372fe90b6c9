// The game from a new game to an ascension, played by taps: the start-up with the consent window,
// the tutorial level with every thread it starts and its goals, the level info's next-level button
// and the reload into the next level, an absence with the welcome-back dialog, the next two levels
// and the ascension. Only where a goal would take hours of play do developer cheats stand in; the
// report under <build>/e2e lists them with the taps, the simulated time and the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/ads_service.h"
#include "app/service_hooks.h"
#include "data/records.h"
#include "e2e_player.h"
#include "model/components.h"
#include "model/contexts.h"
#include "screens/level_info.h"
#include "simulation/entity_links.h"
#include "simulation/map_logic.h"
#include "simulation/systems/store_system.h"
#include "simulation/tutorial.h"

namespace vh {
namespace {

constexpr double kCheckIn = 10;      // seconds of play between two looks at the map
constexpr double kWaitFrame = 0.25;  // frames while the player only watches

size_t linesWith(const LogCapture& log, std::string_view text) {
    size_t n = 0;
    for (const LogLine& l : log.lines()) n += l.text == text ? 1 : 0;
    return n;
}

class PlayThrough : public test::GamePlayer {
  protected:
    ~PlayThrough() override { uninstallAdsService(); }

    bool levelCompleted() {
        MapLogic* l = logic();
        if (l == nullptr) return false;
        const OtherEntity* level = l->getOtherContext().currentMapLevelEntity();
        return level != nullptr && level->isCompleted();
    }
    // The reward icons shown on a panel with their art and their building's name.
    size_t namedRewardsOn(std::string_view panel) const {
        size_t n = 0;
        const std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
            if (!o.activeInHierarchy()) return;
            if (const LevelRewardItem* item = o.getComponent<LevelRewardItem>()) {
                const bool art = item->IconImage && item->IconImage->sprite() != nullptr;
                n += art && item->NameText && !item->NameText->text().empty() ? 1 : 0;
            }
            for (const GameObject* c : o.children()) visit(*c);
        };
        if (const GameObject* root = widget(panel)) visit(*root);
        return n;
    }
    bool researched(const char* research) {
        const GResearch* r = GResearch::find(research);
        return r != nullptr && logic()->HasResearch(*r);
    }
    bool stationBought(const char* station) {
        const GStation* s = GStation::find(station);
        return s != nullptr && logic()->IsStationBought(s);
    }
    double stationPrice(const char* station) {
        const GStation* s = GStation::find(station);
        return s != nullptr ? logic()->getNextStationPrice(*s).toDouble() : 1e300;
    }
    // Free cells other than the given ones.
    std::vector<Point> cellsBut(const std::vector<Point>& reserved) {
        std::vector<Point> out;
        for (Point p : freeCells())
            if (std::find(reserved.begin(), reserved.end(), p) == reserved.end()) out.push_back(p);
        return out;
    }
    // The level's goals with the developer's cheats standing in for hours of play: every research
    // (science for the top tiers), credits times a hundred as often as given; the areas bought
    // and the buildings put up by taps, then the credits held until the level completes.
    void levelByCheats(const std::string& id, const std::vector<std::string>& stations,
                       const std::vector<std::pair<std::string, int>>& buildings, int creditCheats) {
        ASSERT_EQ(levelId(), id);
        cheat("research all", "the level's research needs hours of science",
              [](MapLogic& l) { l.PlayerCheatResearchAll(); });
        for (int i = 0; i < creditCheats; ++i) {
            cheat("resources x100", "the goals' credits need hours of income",
                  [](MapLogic& l) { l.PlayerCheat(CheatType::AddResources); });
        }
        for (const std::string& station : stations) {
            const GStation* data = GStation::find(station);
            ASSERT_NE(data, nullptr) << station;
            ASSERT_TRUE(buyStation(station, data->onlyGold)) << station << "\n" << report.summary();
        }
        for (const auto& [building, n] : buildings) {
            // A few cells at a time, those nearest the middle of the screen.
            for (int tries = 0; count(building) < n && tries < 10; ++tries) {
                const int left = n - count(building);
                const std::vector<Point> cells = nearbyFreeCells(static_cast<size_t>(std::min(left, 6)));
                ASSERT_FALSE(cells.empty()) << building;
                build(building, cells);
            }
            ASSERT_EQ(count(building), n) << building << "\n" << report.summary();
        }
        ASSERT_TRUE(playUntil([&] { return levelCompleted(); }, 60, kWaitFrame)) << report.summary();
        noteLevel();
    }
    // The level info from the task panel, its next-level button, the level-completed panel's
    // button, and the reload into the next level.
    void nextLevel(const std::string& next) {
        settle();
        if (!shown("Tasks/ButtonInfo")) tap("Tasks/ButtonClose");
        ASSERT_TRUE(playUntil([&] { return shown("Tasks/ButtonInfo"); }, 5)) << report.summary();
        ASSERT_TRUE(tap("Tasks/ButtonInfo"));
        ASSERT_TRUE(playUntil([&] { return shown("LevelInfoWindow/ButtonNextLevel"); }, 5))
            << report.summary();
        ASSERT_TRUE(tap("LevelInfoWindow/ButtonNextLevel"));
        ASSERT_TRUE(playUntil([&] { return shown("LevelCompleted/ButtonNext"); }, 30)) << report.summary();
        ASSERT_TRUE(tap("LevelCompleted/ButtonNext"));
        ASSERT_TRUE(playUntil([&] { return levelId() == next && screen() == "MapState"; }, 30))
            << report.summary();
        noteLevel();
    }
    // Any running thread is played; the player is back on the map.
    void settle() {
        ASSERT_TRUE(followTutorials()) << report.summary();
        ASSERT_FALSE(HasFatalFailure());
        // The level info the last thread opens stays for the next-level button.
        if (screen() != "MapState" && !(screen() == "LevelInfoState" && levelCompleted())) backToMap();
        ASSERT_TRUE(followTutorials()) << report.summary();
        noteLevel();
    }
};

TEST_F(PlayThrough, FromANewGameToAnAscension) {
    installServiceHooks();
    start();
    ASSERT_TRUE(playUntil([&] { return shown("GDPRWindow/ButtonAccept"); }, 30));
    ASSERT_TRUE(tap("GDPRWindow/ButtonAccept"));
    ASSERT_TRUE(playUntil([&] { return screen() == "MapState"; }, 30));
    noteLevel();
    ASSERT_EQ(levelId(), "level0");

    // --- the tutorial level
    ASSERT_TRUE(playUntil([&] { return tutorialRunning(); }, 30)) << "a new game starts a thread";
    settle();
    // A timed item bought for gold on the tutorial level, as the store's gold button does.
    const GStore& boost = GStore::get("boost_x2");
    {
        InputEntity& buy = logic()->getInputContext().CreateEntity();
        buy.AddInputPurchasePrice(EngNotation(boost.goldPrice, 0), BuyType::Gold);
        buy.AddInputPurchaseStore(&boost, boost.durationMinuts * 60, 1);
        buy.isApplyReward(true);
    }
    // The player's buildings when the converter thread starts, which must all stand after it
    // except on its own cells, whose buildings it pays back.
    const std::vector<Point> factoryCells = Tutorial::collectCells("factory");
    std::vector<std::pair<std::string, Point>> beforeFactory;
    std::vector<std::pair<std::string, Point>> afterFactory;
    const auto threadCompleted = [&](const std::string& id) {
        const auto& done = logic()->getOtherContext().tutorial().completed;
        return done != nullptr && std::find(done->begin(), done->end(), id) != done->end();
    };
    const auto standing = [&] {
        std::vector<std::pair<std::string, Point>> out;
        for (GameEntity* b : logic()->getBuildings(
                 [](GameEntity& e) { return e.hasBuilding() && !e.isRemoved() && e.hasPosition(); }, 100000))
            out.emplace_back(b->building().data->id, b->position().value);
        return out;
    };
    const double tutorialLimit = report.playSeconds + 45 * 60;
    while (!levelCompleted() && report.playSeconds < tutorialLimit) {
        if (!researched("Ship1")) beforeFactory = standing();
        settle();
        if (afterFactory.empty() && threadCompleted("factory")) afterFactory = standing();
        const double m = money();
        const std::vector<Point> spare = cellsBut(researched("Ship1") ? std::vector<Point>{} : factoryCells);
        // Miners on as many spare cells as the credits pay for, up to a count.
        const auto miners = [&](int upTo, double keep) {
            const int affordable = static_cast<int>((m - keep) / 80);
            const int n = std::min({affordable, upTo - count("Energy1"), static_cast<int>(spare.size())});
            if (n <= 0) return false;
            return build("Energy1", std::vector<Point>(spare.begin(), spare.begin() + n));
        };
        if (count("Energy1") < 6) {
            miners(6, 0);
        } else if (!stationBought("alpha2")) {
            // The area's thread comes up once the credits pay for it.
        } else if (count("Research1") == 0) {
            if (m >= 500 && !spare.empty()) build("Research1", {spare.back()});
        } else if (!researched("Ship1")) {
            if (science() >= 200) research("Ship1");
        } else if (!researched("Train1")) {
            if (science() >= 400)
                research("Train1");
            else
                miners(12, 0);
        } else if (count("Train1") == 0) {
            if (m >= 500) build("Train1", {});
        } else if (freeCells().size() > 4) {
            // Filling the map brings up the rock and the demolition threads.
            miners(40, 0);
        } else if (!stationBought("beta")) {
            if (m >= stationPrice("beta")) buyStation("beta");
        }
        settle();
        play(kCheckIn, kWaitFrame);
    }
    ASSERT_TRUE(levelCompleted()) << report.summary();
    // The tutorial's upgrade and research were bought: the credits went down, the button moved on
    // (the next level's price, or the research gone from the panel).
    for (const char* row : {"upgrade_4", "first_research_4"}) {
        const auto p = std::find_if(tutorialPurchases.begin(), tutorialPurchases.end(),
                                    [row](const TutorialPurchase& t) { return t.row == row; });
        ASSERT_NE(p, tutorialPurchases.end()) << row << " was not played\n" << report.summary();
        EXPECT_LT(p->moneyAfter, p->moneyBefore) << row;
        EXPECT_NE(p->captionAfter, p->captionBefore) << row;
    }
    EXPECT_EQ(count("OreConverter1"), 1) << "the converter's thread puts up one converter";
    ASSERT_FALSE(afterFactory.empty()) << "the converter thread ran";
    const auto& after = afterFactory;
    for (const auto& [id, at] : beforeFactory) {
        if (std::find(after.begin(), after.end(), std::make_pair(id, at)) != after.end()) continue;
        EXPECT_NE(std::find(factoryCells.begin(), factoryCells.end(), at), factoryCells.end())
            << id << " at " << at.ToString() << " was lost";
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                                [](const LogLine& l) { return l.text.starts_with("tutorial paid back "); }))
            << id << " at " << at.ToString() << " cleared without its price paid back";
    }
    // The last thread opens the level info over the map; its next-level button starts the next level.
    settle();
    ASSERT_TRUE(playUntil([&] { return screen() == "LevelInfoState"; }, 30)) << report.summary();
    ASSERT_TRUE(playUntil([&] { return shown("LevelInfoWindow/ButtonNextLevel"); }, 5));
    ASSERT_TRUE(tap("LevelInfoWindow/ButtonNextLevel"));
    // The level-completed panel shows the rewards one by one, then its own button goes on.
    ASSERT_TRUE(playUntil([&] { return shown("LevelCompleted/ButtonNext"); }, 30)) << report.summary();
    EXPECT_GT(namedRewardsOn("LevelCompleted"), 0u) << "the panel shows what the level unlocks, named";
    ASSERT_TRUE(tap("LevelCompleted/ButtonNext"));
    // The fade, the save of the next level and the shell's full reload of the main scene.
    ASSERT_TRUE(playUntil([&] { return levelId() == "level1" && screen() == "MapState"; }, 30))
        << report.summary();
    noteLevel();
    EXPECT_EQ(linesWith(log, "fullReload..."), 1u) << "the shell's full reload started the next level";
    // The boost runs on with the time it had left.
    const GStore& boostNow = GStore::get("boost_x2");  // the reload read the design data again
    const OtherEntity* running = linkedEntity<OtherEntity>(boostNow.storeEntity);
    ASSERT_NE(running, nullptr) << "the boost bought on the tutorial level ended with it";
    ASSERT_TRUE(running->hasTimer());
    EXPECT_LT(running->timer().expiresAtTime, boostNow.durationMinuts * 60.0 - 60) << "not bought again";

    // --- level1: a few miners by hand, then an absence
    settle();
    ASSERT_TRUE(build("Energy1", {freeCells()[0], freeCells()[1]})) << report.summary();
    ASSERT_EQ(count("Energy1"), 2);
    goAway(2 * 3600);
    ASSERT_TRUE(playUntil([&] { return screen() == "ResumeGameState"; }, 5)) << "the welcome-back dialog";
    ASSERT_TRUE(playUntil([&] { return shown("ResumeGameWindow/ButtonContinue"); }, 5));
    ASSERT_TRUE(tap("ResumeGameWindow/ButtonContinue"));
    ASSERT_TRUE(playUntil([&] { return screen() == "MapState"; }, 5));
    // The first weed of the absence brings up its thread.
    settle();
    ASSERT_NO_FATAL_FAILURE(levelByCheats(
        "level1", {"alpha2", "beta", "gamma", "delta"},
        {{"Energy1", 10}, {"Research1", 6}, {"OreConverter1", 6}, {"Ship1", 8}, {"Train2", 1}}, 3));
    ASSERT_NO_FATAL_FAILURE(nextLevel("level2"));

    EXPECT_EQ(linesWith(log, "fullReload..."), 2u);

    // --- level2, to the ascension
    settle();
    ASSERT_NO_FATAL_FAILURE(levelByCheats(
        "level2", {"alpha2", "beta", "gamma", "delta", "epsilon", "kappa", "lambda"},
        {{"Energy6", 10}, {"OreConverter1", 12}, {"Ship1", 10}, {"Ship13", 10}, {"Train3", 1}, {"Train4", 1}},
        7));
    ASSERT_TRUE(playUntil([&] { return shown("SharedTopUI/AscensionButton"); }, 10)) << report.summary();
    ASSERT_TRUE(tap("SharedTopUI/AscensionButton"));
    ASSERT_TRUE(playUntil([&] { return shown("AscensionWindow/ButtonAscension"); }, 5)) << report.summary();
    ASSERT_TRUE(tap("AscensionWindow/ButtonAscension"));
    play(1);
    noteLevel();
    writeReport("play_through");
    std::string covered;
    for (const std::string& f : tutorialFaults) covered += f + "\n";
    EXPECT_TRUE(tutorialFaults.empty()) << covered;
    const OtherContext& other = logic()->getOtherContext();
    ASSERT_TRUE(other.hasAscension());
    EXPECT_EQ(other.ascension().value, 1);
    EXPECT_EQ(screen(), "MapState");
}

}  // namespace
}  // namespace vh
