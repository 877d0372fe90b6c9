// Commands that wait for a rewarded advertisement, answered by the result the advertisement service
// posts for every show: rewarded, or not (closed before the reward, or nothing could be shown).
#include <gtest/gtest.h>

#include <memory>

#include "data/design_data.h"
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

        InputEntity& item = h.contexts.input().CreateEntity();
        item.AddInputWatchRewardedAd("STORE");
        item.AddInputPurchasePrice(EngNotation::zero, BuyType::Ad);
        item.AddInputPurchaseStore(&GStore::get("gold_ad"), 0, 1);
        h.logic.PlayerRemoveObstacleAd(*rock, "RemoveObstacle");
    }
    size_t commands() { return h.contexts.input().GetEntities().size(); }

    LevelHarness h;
    GameEntity* rock = nullptr;
};

TEST(StoreAds, OneResultAnswersEveryWaitingCommandInTheNextStep) {
    struct Case {
        const char* name;
        bool rewarded;
    };
    const Case cases[] = {
        {"rewarded", true},
        {"closed before the reward, or a show that failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waiting w;
        w.h.step(3);
        ASSERT_EQ(w.commands(), 2u) << "commands wait for their advertisement";
        postAdViewResult(w.h.contexts.input(), "gold_ad", c.rewarded);
        EXPECT_EQ(w.h.contexts.game().gold().value, 0) << "nothing applies before the step";
        w.h.step();
        const int gold = GStore::get("gold_ad").value;
        EXPECT_EQ(w.h.contexts.game().gold().value, c.rewarded ? gold : 0);
        EXPECT_EQ(w.rock->obstacle().hp, c.rewarded ? 3 : 4);
        EXPECT_EQ(w.commands(), 0u) << "no command outlives the show it waited for";
    }
}

TEST(StoreAds, ResultWithoutWaitingCommandIsLogged) {
    LevelHarness h;
    postAdViewResult(h.contexts.input(), "RemoveWeed", true);
    LogCapture log;
    h.step();
    EXPECT_TRUE(log.contains(LogLevel::Error, "requestEntities.Length == 0, RemoveWeed"));
    EXPECT_TRUE(h.contexts.input().GetEntities().empty());
}

}  // namespace
}  // namespace vh
