// The popups opened by real taps from the screens that open them: the HUD's ascension and overflow
// buttons, the build panel's upgrade button short of credits, and the map screen's hooks for
// tapped rocks and weeds.
#include <gtest/gtest.h>

#include <string>

#include "bus_fixture.h"
#include "hud_fixture.h"
#include "screens/map_hooks.h"
#include "screens/obstacle_popups.h"
#include "screens/offer_popups.h"
#include "simulation/entity_links.h"

namespace vh {
namespace {

TEST(PopupsWiring, TheHudsAscensionButtonOpensTheDialogAndItsButtonAscends) {
    test::HudFixture f;
    f.bootNewGame("level1");
    f.m.engine.scene().create("AscensionUI")->addComponent<AscensionUI>();
    for (ecs::Entity* e : f.contexts().other().GetGroup(OtherMatcher::Goal())) {
        auto* goal = static_cast<OtherEntity*>(e);
        if (goal->hasGoalState()) goal->isCompleted(true);
    }
    f.step(2);
    const int before = f.contexts().other().ascension().value;
    ASSERT_TRUE(f.tap("SharedTopUI/AscensionButton"));
    f.frame();
    ASSERT_TRUE(f.isCurrent<AscensionState>());
    ASSERT_TRUE(f.tap("AscensionWindow/ButtonAscension"));
    f.step();
    EXPECT_TRUE(f.isCurrent<test::HudMapState>());
    EXPECT_EQ(f.contexts().other().ascension().value, before + 1);
}

TEST(PopupsWiring, TheHudsOverflowButtonOpensTheWarningThatClosesOnceNothingIsLost) {
    test::HudFixture f;
    f.bootNewGame("level1");
    f.m.engine.scene().create("EconomyWarningUI")->addComponent<EconomyWarningUI>();
    EconomicEntity* bank = f.contexts().economic().energyBankEntity();
    ASSERT_TRUE(bank);
    bank->ReplaceOverflow(EngNotation(40, 0));
    // What the level's step tells the HUD when the bank overflows.
    f.hud->OnOverflow(*bank, EngNotation(40, 0));
    f.frame();
    ASSERT_TRUE(f.top().OverflowButton->gameObject().activeInHierarchy());
    ASSERT_TRUE(f.tap("SharedTopUI/OverflowButton"));
    f.frame();
    ASSERT_TRUE(f.isCurrent<EconomyWarningState>());
    // The level's own steps decide: with the overflow gone and the train's bank not full, the
    // first of them closes the warning.
    bank->ReplaceOverflow(EngNotation::zero);
    if (EconomicEntity* train = f.contexts().economic().xEnergyBankEntity())
        train->ReplaceEnergy(EngNotation::zero, EngNotation(200, 0));
    f.run(0.1);
    EXPECT_TRUE(f.isCurrent<test::HudMapState>());
}

TEST(PopupsWiring, TheBuildPanelShortOfCreditsOpensTheUpgradeOfferForThatUpgrade) {
    test::BusFixture f;
    f.h.addUI<WatchAdUI>("WatchAdUI");
    const GUpgrade& upgrade = *GBuilding::get("Energy1").upgrades.front();
    GUpgrade& row = const_cast<GUpgrade&>(upgrade);
    const int maxBefore = row.maxLevel;
    row.maxLevel = 1000;
    f.open();
    f.setMoney(0);
    f.game().ReplaceGold(100);
    // The upgrade button clicks while held, as the build panel's buttons do.
    ASSERT_TRUE(f.h.press("buildingInfo/ButtonUpgrade1"));
    f.h.hold(0.4);
    f.h.release();
    f.h.frame();
    ASSERT_EQ(f.h.currentScreen(), "WatchAdState");
    EXPECT_EQ(States::State<WatchAdState>()->data, &upgrade);
    auto level = [&] {
        GameEntity* e = linkedEntity<GameEntity>(upgrade.upgradeEntity);
        return e && e->hasUpgrade() ? e->upgrade().level : 0;
    };
    const int before = level();
    ASSERT_TRUE(f.h.tap("WatchAdWindow/ButtonGold"));
    f.step();
    f.step();
    f.step();
    EXPECT_EQ(level(), before + GStore::find("upgrade")->value);
    row.maxLevel = maxBefore;
}

TEST(PopupsWiring, TheMapScreensHooksOpenTheRockAndWeedPopups) {
    test::BusFixture f;
    f.h.addUI<ObstaclesPopupUI>("ObstaclesPopupUI");
    f.h.addUI<WeedPopupUI>("WeedPopupUI");
    ASSERT_TRUE(map_hooks::openObstaclePopup && map_hooks::openWeedPopup);
    GameEntity* rock = nullptr;
    for (ecs::Entity* raw : f.game().GetGroup(GameMatcher::Obstacle())) {
        auto* e = static_cast<GameEntity*>(raw);
        if (!rock && e->hasCell() && e->hasPosition()) rock = e;
    }
    ASSERT_TRUE(rock);
    map_hooks::openObstaclePopup(*rock);
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "ObstaclesPopupState");
    EXPECT_EQ(States::State<ObstaclesPopupState>()->obstacleEntity.get(), rock);
    States::Pop();
    f.h.frame();

    GameEntity* cell = f.level.logic().getFreeCellsList().front();
    GameEntity& weed = f.game().CreateEntity();
    weed.AddWeed(3);
    weed.AddPosition(cell->position().value, cell->position().station);
    map_hooks::openWeedPopup(weed);
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "WeedPopupState");
    States::Pop();
    f.h.frame();
    map_hooks::openObstaclePopup = nullptr;
    map_hooks::openWeedPopup = nullptr;
}

}  // namespace
}  // namespace vh
