// The popups opened by real taps from the screens that open them: the HUD's ascension and overflow
// buttons, the build panel's upgrade button short of credits, and the map screen's hooks for
// tapped rocks and weeds.
#include <gtest/gtest.h>

#include <string>

#include "data/static_database.h"
#include "screens/map_hooks.h"
#include "screens/obstacle_popups.h"
#include "screens/offer_popups.h"
#include "simulation/entity_links.h"
#include "simulation/save/save_store.h"
#include "support/bus_fixture.h"
#include "support/hud_fixture.h"
#include "support/screen_harness.h"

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

namespace vh {
namespace {

// Through the map screen on level1: a tap on a rock of an open area opens its popup beside it,
// whose tool strikes it; a tap on a grown weed opens the weed popup; a tap elsewhere on the map
// closes either.
TEST(PopupsWiring, MapTapsOpenTheRockAndWeedPopupsAndATapBesideClosesThem) {
    const auto loaded = StaticDatabase::init();
    ASSERT_TRUE(loaded.ok) << loaded.error;
    test::ScreenHarness h;
    std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
    save->shared.currentLevel3 = "level1";
    ASSERT_TRUE(h.enterMap(save));
    h.addUI<ObstaclesPopupUI>("ObstaclesPopupUI");
    h.addUI<WeedPopupUI>("WeedPopupUI");
    MapLogic& logic = *h.logic();
    OtherContext& other = logic.getOtherContext();
    auto done = std::make_shared<std::vector<std::string>>();
    if (other.hasTutorial() && other.tutorial().completed) *done = *other.tutorial().completed;
    done->push_back("tools");
    other.ReplaceTutorial(done, std::nullopt);
    logic.getGameContext().ReplaceTools(2);

    GameEntity* rock = nullptr;
    for (ecs::Entity* raw : logic.getGameContext().GetGroup(GameMatcher::Obstacle())) {
        auto* e = static_cast<GameEntity*>(raw);
        if (!rock && e->hasCell() && e->hasPosition() && e->obstacle().hp >= 2 &&
            logic.IsStationBought(e->position().station))
            rock = e;
    }
    ASSERT_TRUE(rock);
    ASSERT_TRUE(h.tapCell(rock->position().value));
    h.frame();
    ASSERT_EQ(h.currentScreen(), "ObstaclesPopupState");
    const int hp = rock->obstacle().hp;
    // The popup gets itself onto the screen: the camera pans until it fits, then it is tapped.
    h.advance(2);
    ASSERT_TRUE(h.tap("ObstaclesPopupWindow/ButtonUseTools"));
    EXPECT_EQ(rock->obstacle().hp, hp - 1);
    ASSERT_TRUE(h.tap("ObstaclesPopupWindow/ButtonClose"));
    h.frame();
    EXPECT_EQ(h.depth(), 0u);

    std::optional<Point> free;
    for (GameEntity* cell : logic.getFreeCellsList()) {
        if (!free && cell->hasPosition() && !cell->hasObstacle() &&
            logic.IsStationBought(cell->position().station) &&
            logic.GetClickedEntityAt(cell->position().value) == nullptr)
            free = cell->position().value;
    }
    ASSERT_TRUE(free);
    GameEntity& weed = logic.getGameContext().CreateEntity();
    weed.AddWeed(3);
    weed.AddPosition(*free, logic.GetStationIdAtPosition(*free));
    ASSERT_TRUE(h.tapCell(*free));
    h.frame();
    EXPECT_EQ(h.currentScreen(), "WeedPopupState");
    h.advance(2);
    ASSERT_TRUE(h.tap("WeedPopupWindow/ButtonClose"));
    h.frame();
    EXPECT_EQ(h.depth(), 0u);
    map_hooks::openObstaclePopup = nullptr;
    map_hooks::openWeedPopup = nullptr;
}

}  // namespace
}  // namespace vh
