// Store purchases: prices in gold and money, the effect of each kind of item, lasting items and
// their timers, items restored while a level is built, and station purchases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands_level.h"
#include "data/design_data.h"
#include "platform/analytics.h"
#include "platform/analytics_backends.h"
#include "platform/log.h"
#include "simulation/entity_links.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;
using test::MapLevel;

struct PurchaseProbe : IAnyStorePurchasedEventListener {
    int heard = 0;
    void OnAnyStorePurchasedEvent(OtherEntity&, const InputEntityRef&) override { ++heard; }
};

// The player's stock that a level build would set up, and a listener of purchases.
struct Shop {
    // These components have to exist before a test can replace the gold or a purchase can add to
    // the stock. All amounts start at zero, so what a test reads later came from its own
    // purchases.
    explicit Shop(double money = 0) : h(LevelHarness::Options{.money = money}) {
        GameContext& game = h.contexts.game();
        game.SetGold(0);
        game.SetTools(0);
        game.SetWeedTools(0);
        game.SetPlates(0);
        h.contexts.economic().SetPlayerInventory(std::make_shared<std::vector<std::string>>());
        h.contexts.economic().SetCurrentSkin("skin_0");
        h.contexts.other().CreateEntity().AddAnyStorePurchasedEventListener(&probe);
    }

    // A command as the store screen makes it; Restore passes the saved seconds.
    InputEntity& buy(std::string_view id, BuyType type, double price = 0, int seconds = -1, int level = 1) {
        const GStore& item = GStore::get(id);
        InputEntity& e = h.contexts.input().CreateEntity();
        e.AddInputPurchasePrice(EngNotation(price, 0), type);
        // Negative seconds mean the item's full duration from the table, converted from minutes.
        // Zero is a real value and is passed on, so a restore can state that no time is saved.
        e.AddInputPurchaseStore(&item, seconds >= 0 ? seconds : item.durationMinuts * 60, level);
        // With this mark the command is applied in the next step, even for BuyType::Ad, instead of
        // waiting for an advertisement to be shown.
        e.isApplyReward(true);
        return e;
    }
    // The link to the owned entity is kept in the table row, so an item has at most one owned
    // entity to find here. The result is null when the item is not owned.
    OtherEntity* owned(std::string_view id) { return linkedEntity<OtherEntity>(GStore::get(id).storeEntity); }
    double left(std::string_view id) {
        OtherEntity* e = owned(id);
        // The two negative answers tell the cases apart: -1 is an owned item without a timer, -2
        // an item that is not owned.
        return e != nullptr ? h.entities.getTimerLeftSeconds(*e, -1) : -2;
    }
    int gold() { return h.contexts.game().gold().value; }
    int tools() { return h.contexts.game().tools().value; }

    LevelHarness h;
    PurchaseProbe probe;
};

TEST(StorePurchase, PriceIsCheckedAndTakenInItsCurrency) {
    struct Case {
        const char* name;
        BuyType type;
        int gold;
        double money;
        double price;
        bool applied;
        int goldAfter;
        double moneyAfter;
    };
    // Having exactly the price is enough, one less is not. A gold price loses its fraction before
    // it is compared and taken, so 30.9 is affordable with 30 gold and leaves zero.
    const Case cases[] = {
        {"gold one short", BuyType::Gold, 29, 0, 30, false, 29, 0},
        {"gold exact", BuyType::Gold, 30, 0, 30, true, 0, 0},
        {"gold price truncated", BuyType::Gold, 30, 0, 30.9, true, 0, 0},
        {"money one short", BuyType::Credits, 0, 99, 100, false, 0, 99},
        {"money exact", BuyType::Credits, 0, 100, 100, true, 0, 0},
        {"advertisement is free", BuyType::Ad, 3, 7, 0, true, 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop shop(c.money);
        shop.h.contexts.game().ReplaceGold(c.gold);
        shop.buy("tools_3", c.type, c.price);
        shop.h.step();
        EXPECT_EQ(shop.tools(), c.applied ? 3 : 0);
        EXPECT_EQ(shop.probe.heard, c.applied ? 1 : 0);
        EXPECT_EQ(shop.gold(), c.goldAfter);
        EXPECT_EQ(shop.h.money(), EngNotation(c.moneyAfter, 0));
        // A refused command must go as well, or it would be applied in some later step once the
        // player can afford it.
        EXPECT_TRUE(shop.h.contexts.input().GetEntities().empty()) << "applied or not, the command is gone";
        EXPECT_TRUE(shop.h.contexts.other().GetGroup(OtherMatcher::StorePurchasedEvent()).count() == 0);
    }
}

TEST(StorePurchase, GoldPurchaseIsReportedAndRestoreIsNot) {
    Shop shop;
    auto analytics = std::make_shared<RecordingAnalytics>();
    platform().analytics().add(analytics);
    SocialAnalyticsImplementation social;  // the spend goes to it alone, not through the fan-out
    shop.h.contexts.game().ReplaceGold(100);
    shop.buy("plates_3", BuyType::Gold, 30);
    shop.h.step();
    const auto sent = analytics->withId("store_gold");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("item"), "plates_3");
    EXPECT_EQ(sent[0].param("gold"), "30");
    // The value is the number of plates granted, while the gold parameter is the price paid.
    EXPECT_EQ(sent[0].param("value"), "3");
    EXPECT_EQ(shop.h.contexts.game().plates().value, 3);
    ASSERT_EQ(social.events().size(), 1u);
    EXPECT_EQ(social.events()[0].id, "spent_credits");
    EXPECT_EQ(social.events()[0].valueToSum, 30.0f);
    EXPECT_EQ(social.events()[0].pairs,
              (AnalyticsPairs{{"content_id", "plates_3"}, {"currency", "gold"}, {"content_type", "store"}}));
    EXPECT_TRUE(analytics->withId("spent_credits").empty());

    // Both recorders are emptied so that the checks after the restore see only what the restore
    // itself reports, which has to be nothing.
    analytics->clear();
    social.clear();
    shop.buy("research_boost", BuyType::Restore);
    shop.h.step();
    EXPECT_TRUE(analytics->events().empty());
    EXPECT_TRUE(social.events().empty());
    EXPECT_NE(shop.owned("research_boost"), nullptr);
    EXPECT_EQ(shop.probe.heard, 2) << "a restore is announced like a purchase";
}

TEST(StorePurchase, CollectibleBoughtAgainRaisesItsLevel) {
    Shop shop;
    shop.buy("research_boost", BuyType::Ad);
    shop.h.step();
    OtherEntity* first = shop.owned("research_boost");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->storeLevel().value, 1);
    shop.buy("research_boost", BuyType::Ad);
    shop.h.step();
    // The second purchase has to find the entity of the first and raise its level. A second entity
    // for the same item would show up in the count below.
    EXPECT_EQ(shop.owned("research_boost"), first);
    EXPECT_EQ(first->storeLevel().value, 2);
    EXPECT_EQ(GetEntitiesWithStore(shop.h.contexts.other(), &GStore::get("research_boost")).size(), 1u);
    EXPECT_FLOAT_EQ(shop.h.contexts.economic().storeModifiers().scienceBoost, 1.5f);
}

TEST(StorePurchase, TimedItemEndsWithItsTimerAndRunsOnWhenBoughtAgain) {
    Shop shop;
    const double full = GStore::get("boost_x2").durationMinuts * 60.0;
    shop.buy("boost_x2", BuyType::Ad);
    shop.h.step();
    // The step moves the clock before it applies the purchase, so the new timer has lost nothing
    // when the step ends.
    EXPECT_DOUBLE_EQ(shop.left("boost_x2"), full);
    EXPECT_FLOAT_EQ(shop.h.contexts.economic().storeModifiers().buildingsBoost, 2.0f);

    shop.buy("boost_x2", BuyType::Ad);
    shop.h.step();
    // The step of the second purchase first takes half a second off the running timer, then the
    // full duration is added: (full - 0.5) + full.
    EXPECT_DOUBLE_EQ(shop.left("boost_x2"), 2 * full - 0.5) << "the second purchase adds to what is left";
}

TEST(StorePurchase, RestoredTimedItemRunsForItsSavedSeconds) {
    Shop shop;
    shop.buy("boost_x2", BuyType::Restore, 0, 90);
    shop.h.step();
    EXPECT_DOUBLE_EQ(shop.left("boost_x2"), 90.0);
    // The saved 90 s are 180 steps. After 179 of them half a second is left and the item is still
    // owned; the next step ends it and has to remove the entity, its link and its boost together.
    shop.h.step(179);
    ASSERT_NE(shop.owned("boost_x2"), nullptr);
    shop.h.step();
    EXPECT_EQ(shop.owned("boost_x2"), nullptr);
    EXPECT_EQ(shop.h.contexts.other().GetGroup(OtherMatcher::Store()).count(), 0u);
    EXPECT_FLOAT_EQ(shop.h.contexts.economic().storeModifiers().buildingsBoost, 1.0f)
        << "its boost ends with it";
}

TEST(StorePurchase, RestoreDoesNotRepeatOneTimeGrants) {
    Shop shop;
    // A collectible supply item: owned for good, and its grant belongs to the purchase alone.
    GStore& row = GStore::get("tools_10");
    // The table is shared by all tests, so the flags are copied before they are overwritten. The
    // guard below puts them back on every way out, including the early return of a failed ASSERT.
    const std::string flags = row.flags;
    row.flags = "c";
    struct Reset {
        GStore& row;
        std::string flags;
        ~Reset() { row.flags = flags; }
    } reset{row, flags};

    // The restore brings the saved level 2 but no tools. The purchase further down then adds its
    // ten tools and raises that level to 3, which shows that it builds on the restored item.
    shop.buy("tools_10", BuyType::Restore, 0, 0, 2);
    shop.h.step();
    EXPECT_EQ(shop.tools(), 0);
    ASSERT_NE(shop.owned("tools_10"), nullptr);
    EXPECT_EQ(shop.owned("tools_10")->storeLevel().value, 2);

    shop.buy("tools_10", BuyType::Ad);
    shop.h.step();
    EXPECT_EQ(shop.tools(), 10);
    EXPECT_EQ(shop.owned("tools_10")->storeLevel().value, 3);
}

TEST(StorePurchase, PremiumAddsItsSkinsAndSwitchesOnlyWhenBought) {
    struct Case {
        BuyType type;
        const char* skinAfter;
    };
    // Both ways add the skin to the inventory and disable interstitials. Only the purchase changes
    // the current skin; a restore must leave the player's own choice, here skin_0, alone.
    for (const Case& c : {Case{BuyType::Gold, "skin_1"}, Case{BuyType::Restore, "skin_0"}}) {
        SCOPED_TRACE(c.skinAfter);
        Shop shop;
        shop.h.contexts.game().ReplaceGold(200);
        shop.buy("skin_meadow", c.type, 200);
        shop.h.step();
        const auto& skins = *shop.h.contexts.economic().playerInventory().boughtSkins;
        EXPECT_EQ(skins, std::vector<std::string>{"skin_1"});
        EXPECT_EQ(shop.h.contexts.economic().currentSkin().value, c.skinAfter);
        EXPECT_TRUE(shop.h.contexts.other().isInterstitialDisabled());
        EXPECT_NE(shop.owned("skin_meadow"), nullptr);
    }
}

TEST(StorePurchase, IncomeMultipliesOnlyWhatWasEarnedSinceThePause) {
    struct Case {
        double money;
        double moneyAfter;
    };
    // The money at the pause was 500. With 1500 the player has earned 1000, which is added once
    // more to give 2500. With 400 nothing was earned, and the amount must stay as it is instead of
    // shrinking by the negative difference.
    for (const Case& c : {Case{1500, 2500}, Case{400, 400}}) {
        SCOPED_TRACE(c.money);
        Shop shop(c.money);
        EconomicContext& economic = shop.h.contexts.economic();
        economic.ReplaceLastStats(EngNotation::zero, EngNotation(500, 0), 30, true, false, false);
        shop.buy("income_ad_x", BuyType::Ad);
        shop.h.step();
        EXPECT_EQ(shop.h.money(), EngNotation(c.moneyAfter, 0));
        EXPECT_EQ(economic.lastStats().credits, EngNotation(500, 0));
        // The multiplier counts as used even when there was nothing to multiply. The paid
        // multiplier has a flag of its own, which stays unset.
        EXPECT_TRUE(economic.lastStats().usedIncomeAdx);
        EXPECT_FALSE(economic.lastStats().usedIncomeX);
    }
}

// Two taps on the multiplier reach the store before the first one's result is shown: in one step
// or in the next. The second is refused and costs nothing.
TEST(StorePurchase, AnIncomeMultiplierAppliesOncePerAbsence) {
    for (const bool sameStep : {true, false}) {
        SCOPED_TRACE(sameStep ? "same step" : "next step");
        Shop shop(1500);
        const int price = GStore::get("income_x").goldPrice;
        ASSERT_GT(price, 0);
        // The gold covers both purchases, so the refusal of the second cannot come from a lack of
        // gold. Exactly one price has to be left at the end.
        shop.h.contexts.game().ReplaceGold(price * 2);
        EconomicContext& economic = shop.h.contexts.economic();
        economic.ReplaceLastStats(EngNotation::zero, EngNotation(500, 0), 30, true, false, false);
        // The 1000 earned since the pause are already part of the 1500, so the item adds them only
        // value - 1 more times.
        const double gain = 1000.0 * (GStore::get("income_x").value - 1);
        shop.buy("income_x", BuyType::Gold, price);
        if (!sameStep) shop.h.step();
        shop.buy("income_x", BuyType::Gold, price);
        shop.h.step();
        EXPECT_EQ(shop.h.money(), EngNotation(1500 + gain, 0));
        EXPECT_EQ(shop.gold(), price);
        EXPECT_EQ(shop.probe.heard, 1);
        EXPECT_TRUE(economic.lastStats().usedIncomeX);
    }
}

TEST(StorePurchase, UpgradeItemRaisesItsUpgradeForFreeAndNeedsOne) {
    Shop shop(10);
    const GUpgrade& u = GUpgrade::get("Energy1_production");
    InputEntity& offer = shop.buy("upgrade_ad", BuyType::Ad);
    // The item does not say which upgrade to raise; the command has to carry it. It is attached
    // before the step, while the command is still waiting. Without it, as in the second purchase
    // below, an error is logged and no level changes.
    offer.AddInputPurchaseUpgrade(&u);
    shop.h.step();
    EXPECT_EQ(shop.h.upgrade(u.id).upgrade().level, GStore::get("upgrade_ad").value);
    EXPECT_EQ(shop.h.money(), EngNotation(10, 0));
    EXPECT_TRUE(shop.h.contexts.input().GetEntities().empty());

    LogCapture log;
    shop.buy("upgrade_ad", BuyType::Ad);
    shop.h.step();
    EXPECT_TRUE(log.contains(LogLevel::Error, "without the upgrade"));
    EXPECT_EQ(shop.h.upgrade(u.id).upgrade().level, GStore::get("upgrade_ad").value);
}

TEST(StorePurchase, TrainSpeedHalvesTheTripUnderWayAndTheNextOnes) {
    Shop shop(1000);
    GameEntity* train = shop.h.build("Train1", Point(5, 5));
    ASSERT_NE(train, nullptr);
    shop.h.entities.addTimerSeconds(*train, 60);
    shop.buy("train_speed", BuyType::Ad);
    shop.h.step();
    // The step's clock had moved by half a second before the item applied.
    EXPECT_DOUBLE_EQ(shop.h.entities.getTimerLeftSeconds(*train, 0), 59.5 / 2);
    EXPECT_FLOAT_EQ(shop.h.proto("Train1").buildingProto().lifetimeSeconds, 30.0f);

    // Sixty steps are 30 s, just more than the 29.75 s left, so the trip is over. The sale then
    // sends the train off again, and the new trip starts with the full 30 s of the halved
    // lifetime.
    shop.h.step(60);
    ASSERT_FALSE(train->hasTimer());
    shop.h.contexts.input().CreateEntity().isInputSell(true);
    shop.h.step();
    EXPECT_DOUBLE_EQ(shop.h.entities.getTimerLeftSeconds(*train, 0), 30.0);
}

TEST(StorePurchase, RemoveAllJunkClearsEveryObstacleInTheSameStep) {
    Shop shop;
    GameContext& game = shop.h.contexts.game();
    std::vector<GameEntity*> rocks;
    for (int x = 0; x < 3; ++x) {
        GameEntity* cell = shop.h.logic.GetCell(Point(x, 7));
        ASSERT_NE(cell, nullptr);
        // One rock is a single strike from being cleared, the others need four. The item has to
        // clear them all in one step, whatever they have left.
        cell->AddObstacle(x == 0 ? 1 : 4, x == 0 ? 1 : 4);
        rocks.push_back(cell);
    }
    shop.buy("remove_all_junk", BuyType::Ad);
    shop.h.step();
    for (GameEntity* rock : rocks) {
        EXPECT_FALSE(rock->hasObstacle());
        EXPECT_TRUE(rock->hasDestroyedObstacle());
    }
    // The tools started at zero, so finding exactly the item's own grant also shows that clearing
    // the rocks used none of them.
    EXPECT_EQ(game.tools().value, GStore::get("remove_all_junk").value);
    EXPECT_TRUE(shop.h.contexts.input().GetEntities().empty());
}

// Stations need a real layout: the packed first level.
StationInfo* closedStation(MapLevel& level) {
    // The result points into the level's own list, so it is valid only as long as the level. It is
    // null when every station is open, which the caller has to check.
    for (StationInfo& s : level.map->stations) {
        if (!s.data->opened) return &s;
    }
    return nullptr;
}

TEST(StorePurchase, StationIsPaidOnceAndAnOpenOneIsNotChargedAgain) {
    MapLevel level;
    StationInfo* station = closedStation(level);
    ASSERT_NE(station, nullptr);
    // A cast to a reference throws if another kind of reporter is installed, so the test fails
    // here and not at a later read.
    auto& reporter = dynamic_cast<RecordingErrorReporter&>(platform().errors());
    level.setMoney(1000);
    // No step follows before the checks: the payment and the opening have to be complete when this
    // call returns.
    level.logic.playerBuyNextStation(EngNotation(300, 0), *station->data);
    EXPECT_EQ(level.money(), EngNotation(700, 0));
    EXPECT_TRUE(level.logic.IsStationBought(station->data));
    const auto& sent = reporter.sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "opened station " + station->data->id), sent.end());

    LogCapture log;
    level.logic.playerBuyNextStation(EngNotation(300, 0), *station->data);
    EXPECT_EQ(level.money(), EngNotation(700, 0));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "station already opened"));
}

TEST(StorePurchase, AllStationsOpensTheLayoutAndGivesToolsOnlyWhenBought) {
    struct Case {
        BuyType type;
        bool bonus;
    };
    for (const Case& c : {Case{BuyType::Gold, true}, Case{BuyType::Restore, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        MapLevel level;
        GameContext& game = level.contexts.game();
        // A level built from a real layout may come with tools of its own, so the bonus is
        // measured against this starting amount.
        const int tools = game.tools().value;
        game.ReplaceGold(300);
        // The command is put together by hand because Shop brings its own plain level, while this
        // test needs the stations of the layout. Its parts are the same as those Shop::buy adds.
        InputEntity& e = level.contexts.input().CreateEntity();
        e.AddInputPurchasePrice(EngNotation(300, 0), c.type);
        e.AddInputPurchaseStore(&GStore::get("all_stations"), 0, 1);
        e.isApplyReward(true);
        level.step();
        for (const StationInfo& s : level.map->stations)
            EXPECT_TRUE(level.logic.IsStationBought(s.data)) << s.data->id;
        EXPECT_EQ(game.tools().value, tools + (c.bonus ? GGlobal::config->allStationsPurchaseToolsBonus : 0));
    }
}

}  // namespace
}  // namespace vh
