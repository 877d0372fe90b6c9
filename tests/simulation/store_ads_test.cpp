// Commands that wait for a rewarded advertisement, and the advertisement stand-in that answers them.
#include <gtest/gtest.h>

#include <memory>

#include "data/design_data.h"
#include "platform/ads_stand_in.h"
#include "platform/log.h"
#include "simulation/systems/ad_reward_system.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

// Two commands waiting under different placements: a store item and an obstacle strike.
struct Waiting {
    Waiting() {
        GameContext& game = h.contexts.game();
        game.SetGold(0);
        game.SetTools(0);
        rock = h.logic.GetCell(Point(3, 3));
        rock->AddObstacle(4, 4);
        connectAds(ads, h.contexts.input());

        InputEntity& item = h.contexts.input().CreateEntity();
        item.AddInputWatchRewardedAd("STORE");
        item.AddInputPurchasePrice(EngNotation::zero, BuyType::Ad);
        item.AddInputPurchaseStore(&GStore::get("gold_ad"), 0, 1);
        h.logic.PlayerRemoveObstacleAd(*rock, "RemoveObstacle");
    }
    size_t commands() { return h.contexts.input().GetEntities().size(); }

    LevelHarness h;
    AdsStandIn ads;
    GameEntity* rock = nullptr;
};

TEST(StoreAds, OneResultAnswersEveryWaitingCommandInTheNextStep) {
    struct Case {
        const char* name;
        AdOutcome outcome;
        bool applied;
        size_t waitingAfter;
    };
    const Case cases[] = {
        {"rewarded", AdOutcome::Rewarded, true, 0},
        {"closed before the reward", AdOutcome::Closed, false, 0},
        {"none ready", AdOutcome::NotReady, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waiting w;
        w.h.step(3);
        ASSERT_EQ(w.commands(), 2u) << "commands wait for their advertisement";
        w.ads.script(c.outcome);
        EXPECT_EQ(w.ads.IsRewardedReady("gold_ad"), c.outcome != AdOutcome::NotReady);
        w.ads.showRewarded("gold_ad");
        EXPECT_EQ(w.h.contexts.game().gold().value, 0) << "nothing applies before the step";
        w.h.step();
        const int gold = GStore::get("gold_ad").value;
        EXPECT_EQ(w.h.contexts.game().gold().value, c.applied ? gold : 0);
        EXPECT_EQ(w.rock->obstacle().hp, c.applied ? 3 : 4);
        EXPECT_EQ(w.commands(), c.waitingAfter);
    }
}

TEST(StoreAds, ResultWithoutWaitingCommandIsLogged) {
    LevelHarness h;
    AdsStandIn ads;
    connectAds(ads, h.contexts.input());
    ads.script(AdOutcome::Rewarded);
    ads.showRewarded("RemoveWeed");
    LogCapture log;
    h.step();
    EXPECT_TRUE(log.contains(LogLevel::Error, "requestEntities.Length == 0, RemoveWeed"));
    EXPECT_TRUE(h.contexts.input().GetEntities().empty());
}

TEST(StoreAds, StandInReportsOneResultPerShownAdvertisement) {
    AdsStandIn ads;
    std::vector<std::pair<std::string, bool>> results;
    ads.setResultSink([&](const std::string& p, bool r) { results.emplace_back(p, r); });
    ads.script(AdOutcome::Rewarded);
    ads.script(AdOutcome::NotReady);
    ads.script(AdOutcome::Closed);
    ads.showRewarded("a");
    ads.showRewarded("b");
    ads.showRewarded("c");
    ads.showRewarded("d");
    const std::vector<std::pair<std::string, bool>> expected{{"a", true}, {"c", false}};
    EXPECT_EQ(results, expected);
    EXPECT_EQ(ads.currentRewardedPlacement(), "d");
    EXPECT_FALSE(ads.rewarded());
}

}  // namespace
}  // namespace vh
