// Layout triggers: the screen-size watcher, the fitter that covers its canvas, and the two-button
// pointer trigger, driven by a real resize and real mouse input.
#include <gtest/gtest.h>

#include "engine/touch_input.h"
#include "screens/layout_helpers.h"
#include "support/screen_harness.h"
#include "ui/find.h"
#include "ui/graphic.h"

namespace vh {
namespace {

// A Graphic that paints nothing. The button test needs one on its target beside the trigger, and
// no picture is looked at.
struct Box : Graphic {
    void draw(RenderContext&) override {}
};

TEST(Triggers, AResizeIsReportedOnceAndTheFitterCoversTheNewCanvas) {
    test::ScreenHarness h;
    GameObject* parent = h.engine.scene().create("Holder", &h.mainCanvas->gameObject());
    // The height of 100 is only a starting value: the fitter replaces it, as the sizeDelta check
    // below shows.
    rectOf(*parent).place({0.5f, 0.5f}, {1080, 100});
    GameObject* art = h.engine.scene().create("Art", parent);
    rectOf(*art).place({0.5f, 0.5f}, {540, 480});
    art->addComponent<MyAspectRatioFitter>();
    auto* trigger = h.engine.scene().create("Trigger")->addComponent<OrientationTrigger>();
    int changes = 0;
    trigger->OnResolutionChange.push_back([&] { ++changes; });
    h.frame();
    h.frame();
    // Two frames at the starting size must report nothing, so the first sight of the screen does
    // not count as a change.
    EXPECT_EQ(changes, 0);
    // 1080 x 1920 canvas over 540 x 480: the height needs 4, the width 2.
    EXPECT_FLOAT_EQ(art->localScale().x, 4);
    // The fitter also gives the parent the scaled height of the art, 480 * 4 = 1920, in place of
    // its 100.
    EXPECT_FLOAT_EQ(rectOf(*parent).sizeDelta().y, 480 * 4);

    // Two frames follow the resize so that a trigger that reported the same change on each frame
    // would count 2.
    h.engine.backend().resize(960, 540);  // turned to landscape: the canvas widens
    h.frame();
    h.frame();
    EXPECT_EQ(changes, 1);
    const Vec2 canvas = h.mainCanvas->size();
    // Covering takes the larger of the two ratios; the smaller one would leave a strip of the
    // canvas bare along one axis.
    const float expected = std::max(canvas.x / 540, canvas.y / 480);
    EXPECT_FLOAT_EQ(art->localScale().x, expected);
}

TEST(Triggers, LeftAndRightButtonsEachClickWhenReleasedOverTheWidget) {
    test::ScreenHarness h;
    GameObject* o = h.engine.scene().create("Target", &h.mainCanvas->gameObject());
    rectOf(*o).place({0.5f, 0.5f}, {400, 400});
    o->addComponent<Box>();
    auto* t = o->addComponent<RightButtonTrigger>();
    std::vector<std::string> trace;
    // The returned handler keeps the trace by reference and the label by pointer, which is enough
    // because the labels are string literals.
    auto note = [&](const char* what) {
        return [&trace, what](const UiPointerEventData&) { trace.push_back(what); };
    };
    t->onLeftDown.push_back(note("left down"));
    t->onLeftUp.push_back(note("left up"));
    t->onLeftClick.push_back(note("left click"));
    t->onRightDown.push_back(note("right down"));
    t->onRightUp.push_back(note("right up"));
    t->onRightClick.push_back(note("right click"));
    // No frame has run yet, so the canvases are updated by hand before the target's screen
    // position is read.
    Canvas::updateAll(h.engine.scene());
    const Vec2 p = widgetScreenCentre(h.engine, *o);

    synthetic::mouseButtonDown(MouseButton::Right, p.x, p.y);
    h.frame();
    EXPECT_TRUE(t->isRightPressed);
    synthetic::mouseButtonUp(MouseButton::Right, p.x, p.y);
    h.frame();
    synthetic::mouseButtonDown(MouseButton::Left, p.x, p.y);
    h.frame();
    // The point (5, 5) is outside the centred 400 x 400 target. The release is still reported as
    // "left up", which lets the pressed flag clear, but no click follows.
    synthetic::mouseButtonUp(MouseButton::Left, 5, 5);  // released away from it: no click
    h.frame();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"right down", "right up", "right click", "left down", "left up"}));
    EXPECT_FALSE(t->isLeftPressed);
    EXPECT_FALSE(t->isRightPressed);
}

}  // namespace
}  // namespace vh
