// Safe-area anchors, the overlays' fades, list items that build their view on demand, and texts
// localised by key.
#include <gtest/gtest.h>

#include "data/localization.h"
#include "platform/log.h"
#include "screens/layout_helpers.h"
#include "screens/list_items.h"
#include "screens/localized_text.h"
#include "screens/overlays.h"
#include "support/screen_harness.h"

namespace vh {
namespace {

struct Layout : ::testing::Test {
    test::ScreenHarness h;  // 540 x 960: the main canvas is 1080 x 1920 units, two per pixel
    LogCapture log;

    RectTransform* anchored(const char* name, SafeZoneAnchor3::Sides sides) {
        h.engine.scene().beginBuild();
        GameObject* o = h.engine.scene().create(name, &h.mainCanvas->gameObject());
        RectTransform& r = rectOf(*o);
        r.setAnchors({0, 0}, {1, 1});
        r.setSizeDelta({-100, -200});
        r.setAnchoredPosition({10, 20});
        o->addComponent<SafeZoneAnchor3>(sides);
        h.engine.scene().endBuild();
        return &r;
    }
};

TEST_F(Layout, AnchorsFollowTheSimulatedInsetsOncePerScene) {
    h.frame();
    h.engine.screen().setSafeInsets(0, 60, 0, 40);  // 120 units at the top, 80 at the bottom
    struct Case {
        const char* name;
        SafeZoneAnchor3::Sides sides;
        Vec2 position, size;
        float offsetMinY, offsetMaxY;
    };
    // Remembered: position (10, 20), size delta (-100, -200): offsets min y 120, max y -80.
    const Case cases[] = {
        {"top", {.top = true}, {10, -100}, {-100, -200}, 0, 0},
        {"bottom", {.bottom = true}, {10, 20}, {-100, -120}, 0, 0},
        {"bottomAnchoredPosition", {.bottomAnchoredPosition = true}, {10, 100}, {-100, -200}, 0, 0},
        {"center", {.center = true}, {0, 0}, {0, 0}, 80, -120},
        {"invCenter", {.invCenter = true}, {0, 0}, {0, 0}, -80, 120},
    };
    std::vector<RectTransform*> made;
    for (const Case& c : cases) made.push_back(anchored(c.name, c.sides));
    EXPECT_EQ(made[0]->anchoredPosition().y, 20);  // nothing until the map screen asks

    SafeZoneAnchor3::UpdateInstances();
    EXPECT_TRUE(log.contains(LogLevel::Info, "Safe Area (x:0, y:60, width:540, height:860)"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        RectTransform* r = made[i];
        if (c.offsetMinY != 0 || c.offsetMaxY != 0) {
            EXPECT_FLOAT_EQ(r->offsetMin().y, c.offsetMinY);
            EXPECT_FLOAT_EQ(r->offsetMax().y, c.offsetMaxY);
        } else {
            EXPECT_FLOAT_EQ(r->anchoredPosition().x, c.position.x);
            EXPECT_FLOAT_EQ(r->anchoredPosition().y, c.position.y);
            EXPECT_FLOAT_EQ(r->sizeDelta().y, c.size.y);
        }
    }

    // A second call in the same scene does nothing, even with other insets; a later anchor
    // takes the zone at once.
    log.clear();
    h.engine.screen().setSafeInsets(0, 0, 0, 0);
    SafeZoneAnchor3::UpdateInstances();
    EXPECT_FALSE(log.contains(LogLevel::Info, "Safe Area"));
    EXPECT_FLOAT_EQ(made[0]->anchoredPosition().y, -100);
    h.engine.screen().setSafeInsets(0, 30, 0, 0);
    RectTransform* late = anchored("late", {.top = true});
    EXPECT_FLOAT_EQ(late->anchoredPosition().y, 20 - 60);

    // Destroyed anchors leave the registry; the full reload starts an empty one.
    h.engine.scene().destroyNow(&late->gameObject());
    EXPECT_EQ(SafeZoneAnchor3::instanceCount(), std::size(cases));
    SafeZoneAnchor3::clear();
    EXPECT_FALSE(SafeZoneAnchor3::UpdateAllCalled());
    EXPECT_EQ(SafeZoneAnchor3::instanceCount(), 0u);
}

TEST_F(Layout, TheBlockingOverlayFadesOnceForTwoShowsAndIgnoresAHideWhileHidden) {
    auto* blocking = h.addUI<BlockingLoading>("Blocking", h.engine, h.tweens);
    blocking->hide();
    EXPECT_FALSE(log.contains(LogLevel::Info, "BlockingLoading hide"));
    blocking->show();
    h.advance(0.1);
    blocking->show();  // halfway through the fade: no second one
    EXPECT_EQ(blocking->fader()->state(), OverlayFader::State::Showing);
    h.advance(0.15);
    EXPECT_EQ(blocking->fader()->state(), OverlayFader::State::Shown);
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const auto& l) { return l.text == "BlockingLoading show"; }),
              1);
    blocking->hide();
    EXPECT_TRUE(blocking->showing());  // until the fade is over
    h.advance(0.25);
    EXPECT_FALSE(blocking->showing());
    EXPECT_FALSE(blocking->fader()->visible());
}

TEST_F(Layout, TheSceneFadeUncoversThenCallsBackAndIsMadeAgainWhenItsSceneWentAway) {
    int done = 0;
    SceneTransition::fadeOut([&] { ++done; });
    ASSERT_NE(SceneTransition::instance(), nullptr);
    EXPECT_TRUE(SceneTransition::instance()->fader()->visible());
    h.advance(0.55);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(SceneTransition::instance()->fader()->visible());
    h.engine.scene().destroyNow(SceneTransition::instance()->object());
    SceneTransition::fadeIn([&] { ++done; });
    ASSERT_NE(SceneTransition::instance(), nullptr);
    h.advance(0.55);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(SceneTransition::instance()->fader()->visible());  // stays up for the next scene
    SceneTransition::reset();
}

// A row view that notes what it is told.
class RowView : public Component, public IPoolable<int>, public ITutorialListItem {
  public:
    int shown = -1;
    void Show(const int& data) override { shown = data; }
    void Hide() override { shown = -2; }
    Vec3 GetPosition() override { return {7, 8, 0}; }
};

TEST_F(Layout, AListItemBuildsItsViewOnlyWhileShown) {
    GameObject* o = h.engine.scene().create("Row");
    o->setLocalPosition({1, 2, 0});
    auto* proxy = o->addComponent<ListItemProxy<RowView, int>>();
    int made = 0;
    proxy->Init(
        [&](GameObject* parent) {
            ++made;
            return h.engine.scene().create("View", parent)->addComponent<RowView>();
        },
        42);
    EXPECT_EQ(proxy->GetPosition().x, 1);
    proxy->Show();
    proxy->Show();
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(proxy->view);
    EXPECT_EQ(proxy->view->shown, 42);
    EXPECT_EQ(proxy->GetPosition().x, 7);
    proxy->Deinit();
    EXPECT_FALSE(proxy->view);
    EXPECT_EQ(proxy->GetPosition().x, 1);
}

TEST_F(Layout, ALabelIsLocalisedFromItsOwnTextOnceAndAgainOnlyBySetKey) {
    const std::string play = Localization::Localize("Error.DiskFull");
    ASSERT_FALSE(play.starts_with("$"));
    h.engine.scene().beginBuild();
    GameObject* o = h.engine.scene().create("Label", &h.mainCanvas->gameObject());
    auto* text = o->addComponent<UiText>(h.engine.text(), "Error.DiskFull");
    auto* localized = o->addComponent<LocalizedText>();
    h.engine.scene().endBuild();
    EXPECT_EQ(text->text(), play);
    localized->Init();  // a second Init does not take the shown text as the key
    localized->UpdateLocalization();
    EXPECT_EQ(text->text(), play);
    localized->SetKey("no.such.key");
    EXPECT_EQ(text->text(), "$'no.such.key'");
}

}  // namespace
}  // namespace vh
