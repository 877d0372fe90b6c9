// The HUD's shortcut column beside the map stays clear of the panel the edit modes (place, erase,
// extend) put over the bottom bar: with every shortcut shown, no button of the column reaches under
// that panel (it stands above it, or in the desktop window beside it) and none leaves the screen,
// at every size with a phone's insets and in the desktop window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screens/hud_bars.h"
#include "screens/map_hud.h"
#include "support/screen_catalogue.h"
#include "ui/canvas.h"
#include "ui/find.h"
#include "ui/rect.h"

namespace vh {
namespace {

struct WindowSize {
    int width, height, top, bottom;
};

const WindowSize kSizes[] = {
    {1080, 1920, 96, 51},
    {720, 1280, 64, 34},
    {1440, 2560, 128, 68},
    {1280, 720, 0, 0},
};

// The rectangle on the screen, in pixels from the top edge.
UiRect onScreen(GameObject& widget) {
    const Canvas* canvas = widget.getComponentInParent<Canvas>();
    const auto corners = rectOf(widget).worldCorners();
    Vec2 lo = canvas->worldToScreen(corners[0]);
    Vec2 hi = lo;
    for (const Vec2& c : corners) {
        const Vec2 s = canvas->worldToScreen(c);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

TEST(HudClearance, TheEditPanelCoversNoShortcutButton) {
    for (const char* mode : {"edit_draw", "edit_erase", "edit_extend"}) {
        for (const WindowSize& size : kSizes) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            test::ScreenHarness h(BackendKind::Null, size.width, size.height);
            test::useLanguage("en");
            h.engine.screen().setSafeInsets(0, size.top, 0, size.bottom);
            const test::ScreenEntry* entry = test::findScreen(mode);
            ASSERT_NE(entry, nullptr);
            ASSERT_TRUE(entry->open(h));
            RightPanelUI* right = MapHud::instance()->rightUI.get();
            ASSERT_NE(right, nullptr);
            right->gameObject().setActive(true);
            right->showMoneyOffer(true);
            right->showScienceOffer(true);
            h.frame();
            Canvas::updateAll(h.engine.scene());
            GameObject* panel = findWidget(h.engine.scene(), "MapExtendWindow/Panel");
            ASSERT_NE(panel, nullptr);
            const UiRect p = onScreen(*panel);
            for (const Handle<PanelButton>* b :
                 {&right->buttonShop, &right->buttonBoost, &right->buttonUpgrades, &right->buttonReward,
                  &right->buttonRewardScience}) {
                GameObject& o = (*b)->gameObject();
                ASSERT_TRUE(o.activeInHierarchy()) << o.name();
                const UiRect r = onScreen(o);
                // Above the panel or beside it (the landscape window's side).
                const bool above = r.y + r.height <= p.y + 0.5f;
                const bool beside = r.x >= p.x + p.width - 0.5f || r.x + r.width <= p.x + 0.5f;
                EXPECT_TRUE(above || beside) << o.name();
                EXPECT_GE(r.y, 0.0f) << o.name();
            }
        }
    }
}

// A player in the store sees their credits and gold: the panel starts below the counters, and
// nothing (a cover strip, the dim) is drawn over them.
TEST(HudClearance, TheStoreLeavesTheCountersInSight) {
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        test::ScreenHarness h(BackendKind::Null, size.width, size.height);
        test::useLanguage("en");
        h.engine.screen().setSafeInsets(0, size.top, 0, size.bottom);
        const test::ScreenEntry* entry = test::findScreen("store_tab1");
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->open(h));
        Canvas::updateAll(h.engine.scene());
        GameObject* panel = findWidget(h.engine.scene(), "StoreWindow/Panel");
        GameObject* dim = findWidget(h.engine.scene(), "StoreWindow/Dim");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(dim, nullptr);
        EXPECT_EQ(findWidget(h.engine.scene(), "StoreWindow/TopCover"), nullptr);
        const float panelTop = onScreen(*panel).y;
        const float dimTop = onScreen(*dim).y;
        for (const char* counter : {"SharedTopUI/CreditsItem", "SharedTopUI/GoldItem"}) {
            GameObject* o = findWidget(h.engine.scene(), counter);
            ASSERT_NE(o, nullptr) << counter;
            const UiRect r = onScreen(*o);
            EXPECT_LE(r.y + r.height, panelTop + 0.5f) << counter;
            EXPECT_LE(r.y + r.height, dimTop + 0.5f) << counter;
        }
    }
}

// In the landscape window the windows the bottom bar stays over end above the bar and stay clear
// of the right panel's column, and their texts are drawn larger than in the portrait column.
TEST(HudClearance, LandscapeWindowsFitBetweenTheBars) {
    const struct {
        const char* screen;
        const char* panel;
    } cases[] = {
        {"store_tab1", "StoreWindow/Panel"},
        {"build_panel", "BusWindow/Panel"},
        {"menu", "MenuWindow/Panel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        test::ScreenHarness h(BackendKind::Null, 1280, 720);
        test::useLanguage("en");
        const test::ScreenEntry* entry = test::findScreen(c.screen);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->open(h));
        Canvas::updateAll(h.engine.scene());
        GameObject* panel = findWidget(h.engine.scene(), c.panel);
        GameObject* bar = findWidget(h.engine.scene(), "SharedBottomUI/ButtonsLayout");
        GameObject* shop = findWidget(h.engine.scene(), "RightPanelUI/ButtonShop");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(bar, nullptr);
        const UiRect p = onScreen(*panel);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y + p.height, onScreen(*bar).y + 0.5f);
        ASSERT_NE(shop, nullptr);
        EXPECT_LE(p.x + p.width, onScreen(*shop).x + 0.5f);
        // Larger than the portrait column's scale (the window's height over 1920).
        const Canvas* canvas = panel->getComponentInParent<Canvas>();
        EXPECT_GT(canvas->scaleFactor() * panel->localScale().x, 720.0f / 1920 * 1.2f);
    }
}

}  // namespace
}  // namespace vh
