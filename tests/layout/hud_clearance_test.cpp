// The HUD's shortcut column beside the map stays clear of the panel the edit modes (place, erase,
// extend) put over the bottom bar: with every shortcut shown, no button of the column reaches under
// that panel, at every size with a phone's insets and in the desktop window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screens/hud_bars.h"
#include "screens/map_hud.h"
#include "support/screen_catalogue.h"
#include "ui/canvas.h"
#include "ui/find.h"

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
            const float panelTop = onScreen(*panel).y;
            for (const Handle<PanelButton>* b :
                 {&right->buttonShop, &right->buttonBoost, &right->buttonUpgrades, &right->buttonReward,
                  &right->buttonRewardScience}) {
                GameObject& o = (*b)->gameObject();
                ASSERT_TRUE(o.activeInHierarchy()) << o.name();
                const UiRect r = onScreen(o);
                EXPECT_LE(r.y + r.height, panelTop + 0.5f) << o.name();
                EXPECT_GE(r.y, 0.0f) << o.name();
            }
        }
    }
}

}  // namespace
}  // namespace vh
