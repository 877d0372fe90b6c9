// The layout rule checker of the screen tests (support/layout_invariants.h) on a screen made to
// break each rule once; tests/layout runs it over every screen of the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/localization.h"
#include "screens/base_window.h"
#include "support/layout_invariants.h"
#include "support/screen_harness.h"
#include "ui/button.h"
#include "ui/image.h"

namespace vh {
namespace {

// A screen made to break each rule once, beside widgets that keep them: the checker must name
// exactly the broken ones.
TEST(LayoutInvariants, TheCheckerFindsEachKindOfFault) {
    test::ScreenHarness h;                          // 540 x 960: the canvas is 1080 x 1920 units
    h.engine.screen().setSafeInsets(0, 30, 0, 20);  // 60 units at the top, 40 at the bottom
    Scene& scene = h.engine.scene();
    GameObject* root = &h.mainCanvas->gameObject();
    const auto image = [&](const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 at) {
        GameObject* o = scene.create(name, parent);
        rectOf(*o).place(anchor, size, at);
        o->addComponent<Image>(h.engine.sprites());
        return o;
    };
    const auto button = [&](const char* name, GameObject* parent, Vec2 at) {
        GameObject* o = image(name, parent, {0.5f, 0.5f}, {200, 100}, at);
        o->addComponent<Button>();
        return o;
    };
    scene.beginBuild();
    GameObject* window = image("Window", root, {0.5f, 0.5f}, {1000, 1400}, {0, 0});
    button("Apart1", window, {-300, 0});
    button("Apart2", window, {-100, 0});  // edge to edge with Apart1
    button("Over1", window, {200, 0});
    button("Over2", window, {300, 50});
    image("Backdrop", root, {0.5f, 0.5f}, {1080, 1920}, {0, 0});
    image("UnderNotch", root, {0.5f, 1.0f}, {200, 100}, {0, -20});
    image("OffScreen", root, {1.0f, 0.5f}, {200, 100}, {150, 0});
    image("Flat", window, {0.5f, 0.5f}, {300, 0}, {0, -300});
    image("Hidden", root, {1.0f, 0.5f}, {200, 100}, {400, 0})->getComponent<Image>()->setAlpha(0);
    // A list whose rows run on below its viewport: what the mask cuts off is not checked.
    GameObject* viewport = image("Viewport", window, {0.5f, 0.5f}, {400, 300}, {0, 400});
    viewport->addComponent<RectMask>();
    button("Row1", viewport, {0, 0});
    button("Row2", viewport, {0, -1500});
    // "Sell" fits; its Russian text does not. The long text overflows as shown.
    UiText* sell = window_builder::label(h.engine, window, "Sell", Localization::Localize("hud.sell", "en"),
                                         40, {0.5f, 0.5f}, {100, 60});
    rectOf(sell->gameObject()).setAnchoredPosition({0, -500});
    UiText* long_ = window_builder::label(h.engine, window, "Long", "A text far too long for its box", 40,
                                          {0.5f, 0.5f}, {100, 60});
    long_->setWrap(false);
    rectOf(long_->gameObject()).setAnchoredPosition({300, -500});
    scene.endBuild();
    h.frame();

    std::vector<std::string> found;
    for (const test::LayoutProblem& p : test::checkLayout(h.engine)) {
        found.push_back(std::string(test::toString(p.rule)) + " " + p.path);
    }
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "buttons apart SceneSetup/Window/Over2",      "has a size SceneSetup/Window/Flat",
        "inside the safe area SceneSetup/UnderNotch", "on the screen SceneSetup/OffScreen",
        "text fits SceneSetup/Window/Long",           "text fits SceneSetup/Window/Sell",
    };
    EXPECT_EQ(found, expected);
    EXPECT_EQ(test::keysShowing("Reward in 12 s"), std::vector<std::string>{"house_ad.reward_in"});
    EXPECT_EQ(test::longestSample("house_ad.reward_in", "ru", "Reward in 12 s"), "Награда через 88 с");
}

}  // namespace
}  // namespace vh
