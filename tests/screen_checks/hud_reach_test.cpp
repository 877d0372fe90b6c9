// What the map's bars let a player reach, on the game's real screens: the bottom bar over the
// screens its buttons open and under the dialogs only their own buttons close, the right panel's
// shortcuts, the map's bottom row while an edit mode's bar covers it, and the figures of the
// building info.
#include <gtest/gtest.h>

#include "data/localization.h"
#include "presentation/strategic_camera_control.h"
#include "screens/building_info.h"
#include "screens/hud_bars.h"
#include "screens/map_extend.h"
#include "screens/states.h"
#include "screens/store_state.h"
#include "simulation/entity_service.h"
#include "simulation/map_logic.h"
#include "support/screen_catalogue.h"
#include "ui/find.h"
#include "values/cell_position_utils.h"

namespace vh {
namespace {

using test::ScreenHarness;

constexpr const char* kBarButtons[] = {"ButtonBuild", "ButtonErase", "ButtonStore", "ButtonMenu",
                                       "ButtonMap"};

bool open(ScreenHarness& h, const char* entry) {
    const test::ScreenEntry* e = test::findScreen(entry);
    EXPECT_NE(e, nullptr) << entry;
    return e != nullptr && e->open(h);
}

// The top edge of the widget on the screen (target pixels, y down).
float topOnScreen(ScreenHarness& h, std::string_view path) {
    Canvas::updateAll(h.engine.scene());
    GameObject* o = findWidget(h.engine.scene(), path);
    EXPECT_NE(o, nullptr) << path;
    if (o == nullptr) return 0;
    Canvas* canvas = o->getComponentInParent<Canvas>();
    float top = 1e9f;
    for (const Vec2& c : rectOf(*o).worldCorners()) top = std::min(top, canvas->worldToScreen(c).y);
    return top;
}

// A finger drag over the map between two screen points.
void dragMap(ScreenHarness& h, Vec2 from, Vec2 to) {
    synthetic::mouseButtonDown(MouseButton::Left, from.x, from.y);
    h.frame();
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        synthetic::pointerMove(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
        h.frame();
    }
    synthetic::mouseButtonUp(MouseButton::Left, to.x, to.y);
    h.frame();
}

void allTexts(GameObject& o, std::string& out) {
    if (!o.activeInHierarchy()) return;
    if (auto* t = o.getComponent<UiText>()) out += t->text() + "\n";
    for (GameObject* child : o.children()) allTexts(*child, out);
}

}  // namespace

// The welcome-back dialog closes only through its Continue (which resets the absence and delays
// the interstitial) and the rate dialog only through its own close once that appears: none of the
// bar's buttons, nor a tap where they stand, may take either away or open anything over them.
TEST(HudReach, BottomBarIsOutOfReachUnderDialogsThatOnlyTheirOwnButtonsClose) {
    struct Case {
        const char* entry;
        const char* screen;
    };
    for (const Case& c : {Case{"welcome_back", "ResumeGameState"}, Case{"rate_dialog", "RateGameState"}}) {
        SCOPED_TRACE(c.entry);
        ScreenHarness h;
        ASSERT_TRUE(open(h, c.entry));
        const size_t depth = h.depth();
        for (const char* button : kBarButtons) {
            SCOPED_TRACE(button);
            ASSERT_TRUE(h.tap(std::string("SharedBottomUI/") + button));
            h.advance(0.3);
            EXPECT_EQ(h.currentScreen(), c.screen);
            EXPECT_EQ(h.depth(), depth);
        }
    }
}

// Over its own screens the bar stays on top: its button closes the screen it opened, and another
// of its buttons switches to its screen.
TEST(HudReach, BottomBarStaysReachableOverTheScreensItOpens) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, "store_tab1"));
    ASSERT_TRUE(h.tap("SharedBottomUI/ButtonStore"));
    h.advance(0.3);
    EXPECT_EQ(h.currentScreen(), "MapState");
    ASSERT_TRUE(h.tap("SharedBottomUI/ButtonBuild"));
    h.advance(0.6);
    ASSERT_EQ(h.currentScreen(), "BusState");
    ASSERT_TRUE(h.tap("SharedBottomUI/ButtonStore"));
    h.advance(0.6);
    EXPECT_EQ(h.currentScreen(), "StoreState");
    EXPECT_EQ(h.depth(), 1u);
}

// The cart opens the store, the lightning the store's boosts, the green arrow the build panel with
// the upgrades; each from the map and from another screen over it.
TEST(HudReach, RightPanelShortcutsOpenWhatTheirIconsShow) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, "map_hud"));
    struct Case {
        const char* button;
        const char* screen;
        int seller;  // the store tab it shows; 0: any
    };
    const Case cases[] = {
        {"ButtonShop", "StoreState", 0},
        {"ButtonBoost", "StoreState", RightPanelUI::kBoostsSeller},
        {"ButtonUpgrades", "BusState", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The store last showed another tab.
        StoreState::openSeller(3);
        h.advance(0.6);
        States::PopToMapState();
        h.advance(0.3);
        ASSERT_EQ(h.currentScreen(), "MapState");
        ASSERT_TRUE(h.tap(std::string("RightPanelUI/Buttons/") + c.button));
        h.advance(0.6);
        EXPECT_EQ(h.currentScreen(), c.screen);
        EXPECT_EQ(h.depth(), 1u);
        if (c.seller != 0) {
            StoreState* store = States::State<StoreState>();
            ASSERT_TRUE(store->selectedTab.get() != nullptr);
            EXPECT_EQ(store->selectedTab->seller, c.seller);
        }
    }
}

// While the place mode's bar covers the bottom of the screen, the map can still be dragged until its
// lowest open cell stands above the bar, and a tap there selects it.
TEST(HudReach, PlaceModeLetsTheMapsBottomRowBeDraggedAboveItsBarAndTapped) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, "edit_draw"));
    MapDrawBuildingsState* mode = States::State<MapDrawBuildingsState>();
    ASSERT_TRUE(mode->draw != nullptr);
    const int before = mode->draw->getSelectedCount();

    // The lowest free cell of the map, and of its open areas.
    MapLogic& logic = *h.logic();
    std::optional<Point> lowest, lowestOpen;
    auto below = [](const std::optional<Point>& a, Point p) {
        return !a || CellPositionUtils::Point2Vector(p).y < CellPositionUtils::Point2Vector(*a).y;
    };
    for (GameEntity* cell : logic.getFreeCellsList()) {
        if (!cell->hasPosition()) continue;
        const Point p = cell->position().value;
        if (below(lowest, p)) lowest = p;
        if (!cell->hasObstacle() && logic.IsStationBought(cell->position().station) && below(lowestOpen, p))
            lowestOpen = p;
    }
    ASSERT_TRUE(lowest.has_value() && lowestOpen.has_value());

    // Zoomed out with the wheel, then dragged upwards (the camera goes down) until it stops at
    // its bounds.
    Camera& camera = h.engine.mapCamera();
    const float w = static_cast<float>(h.engine.screen().width());
    const float hgt = static_cast<float>(h.engine.screen().height());
    synthetic::pointerMove(w * 0.5f, hgt * 0.45f);
    h.frame();
    for (int i = 0; i < 10; ++i) {
        synthetic::wheel(-1);
        h.frame();
    }
    for (int i = 0; i < 12; ++i) dragMap(h, {w * 0.5f, hgt * 0.55f}, {w * 0.5f, hgt * 0.25f});
    h.advance(0.3);

    const float barTop = topOnScreen(h, "MapExtendWindow/Panel");
    EXPECT_LT(camera.worldToScreen(CellPositionUtils::Point2Vector(*lowest)).y, barTop)
        << "the map's lowest row stays under the bar";
    const Vec3 open = camera.worldToScreen(CellPositionUtils::Point2Vector(*lowestOpen));
    ASSERT_LT(open.y, barTop);
    h.tapAt({open.x, open.y});
    h.advance(0.3);
    EXPECT_EQ(mode->draw->getSelectedCount(), before + 1);

    // Once the mode is left the camera comes back inside the map's own bounds.
    States::PopToMapState();
    h.advance(0.3);
    EXPECT_FLOAT_EQ(presentation::StrategicCameraControl::instance()->bottomCover(), 0);
}

// A miner's production below a thousand keeps its decimals in the building info ("Earns 1.26"),
// where the whole number would say "Earns 1".
TEST(HudReach, BuildingInfoShowsAProductionBelowAThousandWithItsDecimals) {
    ScreenHarness h;
    ASSERT_TRUE(open(h, "building_info"));
    GameEntity* proto = EntityService::protoOf(&GBuilding::get("Energy1"));
    ASSERT_NE(proto, nullptr);
    const BuildingProtoComponent p = proto->buildingProto();
    proto->ReplaceBuildingProto(p.data, p.isUnlocked, p.baseLifetimeSeconds, p.lifetimeSeconds,
                                EngNotation(1.26, 0), p.warehouse, p.isAvailable);
    h.advance(0.1);
    GameObject* window = findWidget(h.engine.scene(), "BuildingInfoWindow");
    ASSERT_NE(window, nullptr);
    std::string all;
    allTexts(*window, all);
    const std::string earns = "Earns ";
    const size_t at = all.find(earns);
    ASSERT_NE(at, std::string::npos) << all;
    const std::string figure =
        all.substr(at + earns.size(), all.find(' ', at + earns.size()) - at - earns.size());
    EXPECT_NE(figure.find('.'), std::string::npos) << figure;
}

}  // namespace vh
