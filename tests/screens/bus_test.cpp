// The build panel over a level with its map: what its cells and info block show, the build,
// research and upgrade clicks by real taps and presses, the hold-to-repeat rhythm on the manual
// clock, the effect texts and the visibility rules as tables, and the scroll position's return.
#include "screens/bus_panel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/design_data.h"
#include "data/localization.h"
#include "presentation/train_views.h"
#include "screens/map_hooks.h"
#include "simulation/entity_links.h"
#include "simulation/entity_service.h"
#include "simulation/g_ext.h"
#include "simulation/save/save_game_system.h"
#include "support/bus_fixture.h"
#include "ui/find.h"
#include "values/utils.h"

namespace vh {
namespace {

using test::BusFixture;

GameObject* widget(BusFixture& f, std::string_view path) {
    return findWidget(f.h.engine.scene(), path);
}
bool shown(BusFixture& f, std::string_view path) {
    GameObject* o = widget(f, path);
    return o && o->activeInHierarchy();
}
std::string textOf(const Handle<UiText>& t) {
    return t ? t->text() : std::string();
}

[[maybe_unused]] int levelOf(const GUpgrade& u) {
    auto* e = linkedEntity<GameEntity>(u.upgradeEntity);
    return e && e->hasUpgrade() ? e->upgrade().level : 0;
}

TEST(BusPanel, OpensOnTheFirstBuildingAndShowsItsBlock) {
    BusFixture f;
    f.open();
    EXPECT_EQ(f.h.currentScreen(), "BusState");
    const GBuilding& first = *GBuildingType::items().front()->buildings.front();
    ASSERT_NE(f.state().selectedItem.get(), nullptr);
    EXPECT_EQ(f.state().selectedItem->data, &first);
    EXPECT_EQ(textOf(f.info().TitleText), Localization::Localize("building." + first.id));
    EXPECT_TRUE(shown(f, "buildingInfo/ButtonBuild"));
    EXPECT_TRUE(shown(f, "buildingInfo/ButtonUpgrade1"));
    EXPECT_TRUE(shown(f, "group:" + GBuildingType::items().front()->id));
}

TEST(BusUpgradeText, EffectByModifier) {
    struct Case {
        float mult;
        const char* add;
        const char* shown;
    };
    const Case cases[] = {
        {1.004f, "", "+1%"},  // 0.4 % truncates to 0, which shows as one percent up
        {0.995f, "", "-1%"},  // and down
        {1.25f, "", "+25%"},  //
        {0.9f, "", "-10%"},   //
        {1.05f, "", "+5%"},   // floats a little below their percent still show it whole
        {1.06f, "", "+6%"},   //
        {1.15f, "", "+15%"},  //
        {0.95f, "", "-5%"},   //
        {1.0f, "0", "0"},     // an additive upgrade of nothing: the bare zero
        {1.0f, "5", "+5"},    //
        {1.0f, "-2", "-2"},   //
    };
    for (const Case& c : cases) {
        GUpgrade u;
        u.modifierMult = c.mult;
        u.modifierAdd = c.add;
        EXPECT_EQ(BusUpgradeButton::effectText(u), c.shown) << c.mult << " " << c.add;
    }
}

// The upgrade offer's stand-in: a screen that is pushed and records the upgrade.
class OfferStandIn : public GameState<> {
  public:
    const GUpgrade* data = nullptr;
};

struct Upgrades : ::testing::Test {
    BusFixture f;
    const GUpgrade& upgrade = *GBuilding::get("Energy1").upgrades.front();
    std::vector<double> boughtAt;
    double now = 0;

    Upgrades() {
        States::Instance().AddState(std::make_unique<OfferStandIn>());
        bus_hooks::showUpgradeOffer = [](const GUpgrade& u) {
            auto* offer = States::State<OfferStandIn>();
            offer->data = &u;
            States::Instance().Push(offer);
        };
        f.open();
    }
    // Frames until seconds have passed, noting when each level was bought.
    void run(double seconds) {
        int last = levelOf(upgrade);
        for (double t = 0; t < seconds - 1e-9; t += test::ScreenHarness::kFrame) {
            f.h.frame();
            now += test::ScreenHarness::kFrame;
            for (int l = levelOf(upgrade); last < l; ++last) boughtAt.push_back(now);
        }
    }
    std::vector<float> pitches() {
        std::vector<float> out;
        for (const auto& p : f.h.sound.played())
            if (p.name == "upgrade_button") out.push_back(p.pitch);
        return out;
    }
    int played(const std::string& name) {
        int n = 0;
        for (const std::string& s : f.h.sound.names()) n += s == name;
        return n;
    }
};

TEST_F(Upgrades, HoldingBuysOnTheRhythmAndAQuickTapBuysOne) {
    f.setMoney(1e12);
    ASSERT_TRUE(f.h.press("buildingInfo/ButtonUpgrade1"));
    now = 0;  // from the frame that delivered the press
    run(1.46);
    f.h.release();
    run(0.5);
    // The routine looks at the press after each click: the one due after the release still comes.
    const std::vector<double> expected = {0.25, 0.65, 0.95, 1.15, 1.25, 1.35, 1.45, 1.55};
    ASSERT_EQ(boughtAt.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(boughtAt[i], expected[i], 0.021) << i << " " << boughtAt[i];

    // A tap released long before the first wait is over still buys, once.
    boughtAt.clear();
    now = 0;
    ASSERT_TRUE(f.h.press("buildingInfo/ButtonUpgrade1"));
    f.h.release();
    now = test::ScreenHarness::kFrame;
    run(1);
    ASSERT_EQ(boughtAt.size(), 1u);
    EXPECT_NEAR(boughtAt[0], 0.25, 0.021);
    EXPECT_EQ(textOf(f.info().LevelText), Utils::replaceKey(Localization::Localize("Level"), "{level}", "9"));
}

TEST_F(Upgrades, PitchRisesWhileTheSoundPlaysAndFallsBackAfter) {
    f.setMoney(1e12);
    BusUpgradeButton& b = *f.info().ButtonUpgrade1.get();
    for (int i = 0; i < 3; ++i) f.state().applyUpgrade(b, upgrade);
    f.h.sound.finish("upgrade_button");
    f.state().applyUpgrade(b, upgrade);
    const std::vector<float> want = {1.0f, 1.2f, 1.4f, 1.0f};
    const std::vector<float> got = pitches();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << i;
    std::vector<std::string> coins;
    for (const std::string& s : f.h.sound.names())
        if (s.rfind("coins_mini_", 0) == 0) coins.push_back(s);
    EXPECT_EQ(coins,
              (std::vector<std::string>{"coins_mini_1", "coins_mini_2", "coins_mini_3", "coins_mini_1"}));
    EXPECT_EQ(levelOf(upgrade), 4);
    // Each purchase plays an arrow and takes the next one from the pool.
    EXPECT_GT(b.targetAlpha, 0.5f);
}

TEST_F(Upgrades, ShortOfMoneyOffersTheUpgradeOnlyAboveAHundredLevels) {
    GUpgrade& row = const_cast<GUpgrade&>(upgrade);
    const int before = row.maxLevel;
    struct Case {
        int maxLevel;
        bool offered;
    };
    for (const Case c : {Case{100, false}, Case{101, true}}) {
        SCOPED_TRACE(c.maxLevel);
        row.maxLevel = c.maxLevel;
        f.setMoney(0);
        f.h.sound.clear();
        f.state().applyUpgrade(*f.info().ButtonUpgrade1.get(), upgrade);
        f.h.frame();
        EXPECT_EQ(played("not_money"), 1);
        EXPECT_EQ(levelOf(upgrade), 0);
        EXPECT_EQ(f.h.currentScreen(), c.offered ? "OfferStandIn" : "BusState");
        if (c.offered) {
            EXPECT_EQ(States::State<OfferStandIn>()->data, &upgrade);
            States::Pop();
            f.h.frame();
        }
    }
    // Held without money: the click repeats, and with it the sound and the offer.
    row.maxLevel = 101;
    f.h.sound.clear();
    ASSERT_TRUE(f.h.press("buildingInfo/ButtonUpgrade1"));
    run(0.7);
    f.h.release();
    EXPECT_EQ(played("not_money"), 2);
    EXPECT_EQ(f.h.currentScreen(), "OfferStandIn");
    row.maxLevel = before;
}

TEST(BusUpgradeOffer, NotOnTutorialLevels) {
    BusFixture f("level0");
    ASSERT_TRUE(f.logic().isTutorialLevel());
    bool offered = false;
    bus_hooks::showUpgradeOffer = [&](const GUpgrade&) { offered = true; };
    f.open();
    GUpgrade& row = const_cast<GUpgrade&>(*GBuilding::get("Energy1").upgrades.front());
    f.setMoney(0);
    f.state().applyUpgrade(*f.info().ButtonUpgrade1.get(), row);
    EXPECT_FALSE(offered);
    EXPECT_EQ(f.h.sound.names().back(), "not_money");
}

TEST(BusBuild, FromTheBarDrawsFreelyFromATappedCellPreselectsIt) {
    BusFixture f;
    f.setMoney(1000);
    const std::vector<Point> cells = f.tappableCells();
    ASSERT_GE(cells.size(), 3u);
    struct Case {
        const char* how;
        std::optional<Point> cell;
    };
    for (const Case& c : {Case{"bar", std::nullopt}, Case{"cell", cells[2]}}) {
        SCOPED_TRACE(c.how);
        if (c.cell) {
            f.openAt(*c.cell);
        } else {
            f.open();
        }
        ASSERT_TRUE(f.tapCell("Energy1"));
        ASSERT_TRUE(f.h.tap("buildingInfo/ButtonBuild"));
        f.h.frame();
        EXPECT_EQ(f.h.currentScreen(), "MapDrawBuildingsState");
        EXPECT_EQ(f.h.sound.names().back() == "tab_building" || f.h.sound.names().back() == "tab", true);
        auto* draw = States::State<MapDrawBuildingsState>();
        EXPECT_EQ(draw->currentBuilding, &GBuilding::get("Energy1"));
        EXPECT_EQ(draw->draw->getSelected(), c.cell ? std::vector<Point>{*c.cell} : std::vector<Point>{});
        EXPECT_FALSE(draw->selectedCell.has_value());
        ASSERT_TRUE(f.h.tap("MapExtendWindow/ButtonCancel"));
        f.h.frame();
        EXPECT_EQ(f.h.currentScreen(), "BusMapState");
    }
    EXPECT_EQ(f.buildingsOf("Energy1"), 0);
}

// The block is brought up to date at every change of the credits, which come in at every step of a
// running level: a tap on Build that one falls into must still build.
TEST(BusBuild, ATapOnBuildHoldsThroughAChangeOfTheCredits) {
    BusFixture f;
    f.setMoney(1000);
    f.open();
    ASSERT_TRUE(f.tapCell("Energy1"));
    ASSERT_TRUE(f.h.press("buildingInfo/ButtonBuild"));
    f.setMoney(1100);
    f.h.release();
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "MapDrawBuildingsState");
}

TEST(BusBuild, ResearchByTapChecksTheCostFirst) {
    BusFixture f;
    f.open();
    const GBuilding* lab = nullptr;
    for (GBuilding* b : GBuilding::items())
        if (!lab && b->research && GExt::getResearchDeep(*b) == 1 &&
            !EntityService::protoOf(b)->buildingProto().isUnlocked)
            lab = b;
    ASSERT_TRUE(lab);
    const GResearch& r = *lab->research;
    ASSERT_TRUE(f.showCell(lab->id));
    ASSERT_TRUE(f.tapCell(lab->id));
    EXPECT_TRUE(shown(f, "buildingInfo/ButtonResearch"));
    EXPECT_FALSE(shown(f, "buildingInfo/ButtonBuild"));
    // Short of the currency: the sound and nothing bought.
    f.economic().ReplaceScience(EngNotation::zero);
    f.setMoney(0);
    EXPECT_FALSE(f.info().ButtonResearch->Button->isEnabled());
    f.state().selectBuilding(*lab);
    f.h.sound.clear();
    f.h.tap("buildingInfo/ButtonResearch");
    EXPECT_FALSE(f.logic().HasResearch(r));
    f.economic().ReplaceScience(r.cost * 2);
    f.economic().ReplaceMoney(r.cost * 2);
    f.step();
    EXPECT_TRUE(f.info().ButtonResearch->Button->isEnabled());
    ASSERT_TRUE(f.h.tap("buildingInfo/ButtonResearch"));
    f.h.frame();
    EXPECT_TRUE(f.logic().HasResearch(r));
    EXPECT_NE(std::find(f.h.sound.names().begin(), f.h.sound.names().end(), "research_button"),
              f.h.sound.names().end());
    // Researched: the cell is open and offers the build.
    EXPECT_FALSE(shown(f, "buildingInfo/ButtonResearch"));
    EXPECT_TRUE(shown(f, "buildingInfo/ButtonBuild"));
    EXPECT_TRUE(shown(f, "building:" + lab->id));
}

TEST(BusVisibility, TrainTiersUniqueBuildingsAndPlates) {
    BusFixture f;
    f.logic().PlayerCheatResearchAll();
    f.setMoney(1e30);
    f.open();
    const GBuildingType& trains = *GGlobal::trainBuildingType;
    ASSERT_GE(trains.buildings.size(), 3u);
    const GBuilding& t1 = *trains.buildings[0];
    const GBuilding& t2 = *trains.buildings[1];
    const GBuilding& t3 = *trains.buildings[2];
    auto cellShown = [&](const GBuilding& b) { return shown(f, "ScrollRect/building:" + b.id); };
    struct Row {
        const GBuilding* building;
        bool cell, build, built, upgradeButtons;
    };
    auto check = [&](const char* when, const std::vector<Row>& rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(when) + " " + r.building->id);
            EXPECT_EQ(cellShown(*r.building), r.cell);
            f.state().selectBuilding(*r.building);
            EXPECT_EQ(shown(f, "buildingInfo/ButtonBuild"), r.build);
            EXPECT_EQ(shown(f, "buildingInfo/ButtonBuilt"), r.built);
            BusUpgradeButton* u = f.info().ButtonUpgrade1.get();
            if (!r.building->upgrades.empty()) {
                EXPECT_EQ(u->Button->gameObject().activeInHierarchy(), r.upgradeButtons);
            }
        }
    };
    check("no train",
          {{&t1, true, true, false, true}, {&t2, true, true, false, true}, {&t3, true, true, false, true}});
    f.logic().PlayerBuild(t2, std::vector<Point>{Point::zeroVector});
    f.step();
    ASSERT_TRUE(f.logic().getTrainEntity()->hasBuilding());
    // Lower tiers go; the same tier is built; a higher one is offered without its upgrades' buttons.
    check(
        "tier 2 built",
        {{&t1, false, false, false, true}, {&t2, true, false, true, true}, {&t3, true, true, false, false}});
    // Back from the higher tier, the built train sells its upgrades again.
    check("back to the built train", {{&t2, true, false, true, true}});
    // The plates are a group of their own, shown off tutorial levels with a build button while
    // the player has plates.
    const GBuilding& plate = GBuilding::get("plate");
    EXPECT_TRUE(shown(f, std::string("group:") + plate._type->id));
    f.setPlates(0);
    f.state().selectBuilding(plate);
    EXPECT_FALSE(f.info().ButtonBuild->Button->isEnabled());
    EXPECT_TRUE(shown(f, "buildingInfo/YouHaveText"));
    f.setPlates(2);
    f.state().selectBuilding(t1);
    f.state().selectBuilding(plate);
    EXPECT_TRUE(f.info().ButtonBuild->Button->isEnabled());
    EXPECT_EQ(textOf(f.info().YouHaveText),
              Utils::replaceKey(Localization::Localize("you_have_plates"), "{plates}", "2"));
    ASSERT_TRUE(f.h.tap("buildingInfo/ButtonBuild"));
    f.h.frame();
    EXPECT_EQ(f.h.currentScreen(), "MapExtendState");
}

// Building the train by the panel's Build moves the camera to the train's head: the hook the
// panel installs answers the head's place, and the camera goes to the nearest point it may stand.
TEST(BusBuild, TheTrainBuiltByTapBringsTheCameraToItsHead) {
    BusFixture f;
    f.logic().PlayerCheatResearchAll();
    f.setMoney(1e30);
    f.open();
    ASSERT_TRUE(bus_hooks::trainHeadPosition) << "installed with the panel";
    presentation::TrainMono* train = presentation::TrainMono::instance();
    ASSERT_TRUE(train && train->head);
    // The head's place when the panel asks for it (the train's view takes its place with the build).
    std::optional<Vec3> asked;
    const auto installed = bus_hooks::trainHeadPosition;
    bus_hooks::trainHeadPosition = [&] {
        asked = installed();
        EXPECT_EQ(asked, std::optional<Vec3>(train->head->gameObject().position()));
        return asked;
    };
    Camera& camera = f.h.engine.mapCamera();
    const Vec3 start = camera.position();

    const GBuilding& t1 = *GGlobal::trainBuildingType->buildings.front();
    ASSERT_TRUE(f.showCell(t1.id));
    ASSERT_TRUE(f.tapCell(t1.id));
    ASSERT_TRUE(f.h.tap("buildingInfo/ButtonBuild"));
    f.h.advance(1);
    ASSERT_TRUE(f.logic().getTrainEntity()->hasBuilding());
    ASSERT_TRUE(asked.has_value());
    const Vec3 moved = camera.position();
    // Where the camera stands when sent straight there.
    presentation::StrategicCameraControl::instance()->updatePositionAndClamp({asked->x, asked->y, start.z});
    const Vec3 atHead = camera.position();
    EXPECT_GT(std::hypot(atHead.x - start.x, atHead.y - start.y), 0.5f) << "the camera starts away from it";
    EXPECT_NEAR(moved.x, atHead.x, 0.05f);
    EXPECT_NEAR(moved.y, atHead.y, 0.05f);
}

TEST(BusVisibility, NoPlatesOnTutorialLevels) {
    BusFixture f("level0");
    f.open();
    const GBuilding& plate = GBuilding::get("plate");
    EXPECT_FALSE(shown(f, std::string("group:") + plate._type->id));
}

TEST(BusScroll, TheListsPlaceComesFromTheRecordOnTheFirstEntryOnly) {
    BusFixture f;
    f.logic().PlayerCheatResearchAll();
    f.step();
    // The map screen loaded a record whose view holds the list's place.
    ASSERT_TRUE(map_hooks::setBuildPanelScroll);
    map_hooks::setBuildPanelScroll(220);
    f.open();
    ScrollView& scroll = *f.window().scrollRect.get();
    f.h.advance(0.5);
    EXPECT_NEAR(BusWindow::scrollOf(scroll), 220, 0.5);
    EXPECT_NEAR(BusWindow::ScrollY, 220, 0.5);
    // A drag moves the list and writes the place.
    ASSERT_TRUE(f.h.drag("BusWindow/ScrollRect", {0, -80}));
    f.h.advance(1);
    const float dragged = BusWindow::scrollOf(scroll);
    EXPECT_GT(dragged, 240);
    EXPECT_NEAR(BusWindow::ScrollY, dragged, 0.5);
    States::Pop();
    f.h.frame();
    // What the map saves is where the list stands; later entries keep it.
    EXPECT_NEAR(map_hooks::getBuildPanelScroll(), dragged, 0.5);
    f.open();
    EXPECT_NEAR(BusWindow::scrollOf(scroll), dragged, 0.5);
}

}  // namespace
}  // namespace vh
