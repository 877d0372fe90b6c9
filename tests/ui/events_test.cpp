// Interface pointer routing: which widget a pointer hits, capture, cancels, drags that bubble to a
// scroll view, hover, and what goes on to the world.
#include "ui/events.h"

#include <gtest/gtest.h>

#include "input_fixture.h"
#include "platform/log.h"
#include "ui/button.h"

namespace vh {
namespace {

using test::Trace;

struct Routing : test::UiFixture {
    // Hud: a big panel with a small button on it, a later sibling overlapping the panel's right
    // edge, a decoration that is no raycast target, and a glass pane whose group lets pointers
    // through. A nested canvas with a higher order holds a badge; a window canvas covers the top.
    GameObject* hudRoot = &hud->gameObject();
    GameObject* panel = widget("Panel", hudRoot, {0, 0}, {600, 600});
    GameObject* small = widget("Small", panel, {-150, 0}, {100, 100});
    GameObject* label = widget("Label", small, {25, 25}, {40, 40});  // no handler of its own
    GameObject* later = widget("Later", hudRoot, {300, 0}, {200, 200});
    GameObject* decor = widget("Decor", panel, {0, 150}, {100, 100});
    GameObject* glass = widget("Glass", panel, {150, -200}, {100, 100});
    Canvas* nested = makeCanvas("Nested", "hud", 5, panel);
    GameObject* badge = widget("Badge", &nested->gameObject(), {0, -150}, {100, 100});
    Canvas* window = makeCanvas("Window", "windows", 0);
    GameObject* sheet = widget("Sheet", &window->gameObject(), {0, 290}, {1080, 100});
    GameObject* inPanelUnderSheet = widget("Top", panel, {0, 280}, {100, 40});

    Routing() {
        for (GameObject* o : {panel, small, later, decor, glass, badge, sheet, inPanelUnderSheet}) probe(o);
        decor->getComponent<test::Box>()->setRaycastTarget(false);
        glass->addComponent<CanvasGroup>()->setBlocksRaycasts(false);
        // The badge's canvas is later than the panel's children but lies in the same layer: its
        // order puts it above them.
        GameObject* underBadge = widget("UnderBadge", panel, {0, -150}, {100, 100});
        probe(underBadge);
        underBadge->setAsLastSibling();
    }
    std::string hitAt(Vec2 screen) {
        Graphic* g = ui.raycast(screen);
        return g ? g->gameObject().name() : "none";
    }
};

TEST_F(Routing, TheTopmostCanvasAndTheLastDrawnGraphicAreHitFirst) {
    struct Case {
        GameObject* aim;
        const char* hit;
    };
    const Case cases[] = {
        {small, "Small"},              // a child before its parent
        {label, "Label"},              // the deepest graphic is the hit ...
        {later, "Later"},              // a later sibling over the panel's edge
        {decor, "Panel"},              // not a raycast target: the panel beneath
        {glass, "Panel"},              // a group that lets pointers through
        {badge, "Badge"},              // a nested canvas of a higher order over the panel's children
        {inPanelUnderSheet, "Sheet"},  // the window canvas over the hud
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim->name());
        EXPECT_EQ(hitAt(at(c.aim)), c.hit);
    }
    EXPECT_EQ(hitAt({5, 5}), "none");

    // ... but the nearest parent with a handler takes the events.
    tapAt(at(label));
    EXPECT_EQ(presses(), (Trace{"Small down 0", "Small up 0", "Small click 0"}));
}

TEST_F(Routing, HiddenObjectsAndOpenGroupsAreNotHitWhileTheyStaySo) {
    struct Case {
        const char* what;
        std::function<void(bool)> hide;
        GameObject* aim;
        const char* hidden;
        const char* shown;
    };
    const Case cases[] = {
        {"inactive object", [&](bool h) { small->setActive(!h); }, small, "Panel", "Small"},
        {"disabled graphic", [&](bool h) { small->getComponent<test::Box>()->setEnabled(!h); }, small,
         "Panel", "Small"},
        {"inactive canvas", [&](bool h) { window->gameObject().setActive(!h); }, inPanelUnderSheet, "Top",
         "Sheet"},
        {"open group on the window",
         [&](bool h) {
             auto* g = window->gameObject().getComponent<CanvasGroup>();
             if (!g) g = window->gameObject().addComponent<CanvasGroup>();
             g->setBlocksRaycasts(!h);
         },
         inPanelUnderSheet, "Top", "Sheet"},
        {"open group above a nested canvas",
         [&](bool h) {
             auto* g = panel->getComponent<CanvasGroup>();
             if (!g) g = panel->addComponent<CanvasGroup>();
             g->setBlocksRaycasts(!h);
         },
         badge, "none", "Badge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 p = at(c.aim);
        c.hide(true);
        EXPECT_EQ(hitAt(p), c.hidden);
        c.hide(false);
        EXPECT_EQ(hitAt(p), c.shown);
    }
}

// Canvases of one layer and order: the later in the scene's walk is above, whatever the order
// they were made in, and one that is switched off or gone is passed over.
TEST_F(Routing, CanvasesOfOneLayerAndOrderAreHitLastInTheWalkFirst) {
    const std::string beneath = hitAt(at(panel));
    Canvas* first = makeCanvas("First", "dialogs", 0);
    widget("FirstSheet", &first->gameObject(), {0, 0}, {1080, 1920});
    Canvas* second = makeCanvas("Second", "dialogs", 0);
    GameObject* secondSheet = widget("SecondSheet", &second->gameObject(), {0, 0}, {1080, 1920});
    const Vec2 p = at(secondSheet);
    EXPECT_EQ(hitAt(p), "SecondSheet");
    first->gameObject().setAsLastSibling();
    EXPECT_EQ(hitAt(p), "FirstSheet");
    // A canvas below the other's sheet comes after it in the walk; its own children after it.
    Canvas* inner = makeCanvas("Inner", "dialogs", 0, secondSheet);
    widget("InnerSheet", &inner->gameObject(), {0, 0}, {1080, 1920});
    EXPECT_EQ(hitAt(p), "FirstSheet");
    second->gameObject().setAsLastSibling();
    EXPECT_EQ(hitAt(p), "InnerSheet");
    inner->setEnabled(false);
    EXPECT_EQ(hitAt(p), "SecondSheet");
    scene.destroyNow(&second->gameObject());
    EXPECT_EQ(hitAt(p), "FirstSheet");
    first->gameObject().setActive(false);
    EXPECT_EQ(hitAt(p), beneath);
}

struct PassThrough : test::UiFixture {
    GameObject* bar = widget("Bar", &hud->gameObject(), {0, -800}, {1080, 200});
    GameObject* button = widget("Button", bar, {0, 0}, {200, 100});
    GameObject* bare = widget("Bare", &hud->gameObject(), {0, 500}, {200, 200});  // covers, listens not
    PassThrough() {
        probe(button);
        worldUnderEverything();
    }
};

TEST_F(PassThrough, WhatNoWidgetCoversGoesOnToTheWorld) {
    struct Case {
        const char* what;
        std::function<Vec2()> point;
        Trace expected;
    };
    const Case cases[] = {
        {"the button", [&] { return at(button); }, {"Button down 0", "Button up 0", "Button click 0"}},
        {"the bar around the button",
         [&] {
             return at(button) + Vec2{150, 0};
         },
         {}},
        {"a graphic without a handler", [&] { return at(bare); }, {}},
        {"empty screen",
         [] {
             return Vec2{270, 480};
         },
         {"world down", "world up", "world click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tapAt(c.point());
        EXPECT_EQ(presses(), c.expected);
    }
    // Taken out of hit testing, the bar lets the world have the button's place.
    bar->addComponent<CanvasGroup>()->setBlocksRaycasts(false);
    tapAt(at(button));
    EXPECT_EQ(presses(), (Trace{"world down", "world up", "world click"}));
}

TEST_F(PassThrough, AWheelStepGoesToTheScrollHandlerUnderTheMouseAndNotToTheWorld) {
    GameObject* list = widget("List", &hud->gameObject(), {0, 300}, {400, 400});
    GameObject* row = widget("Row", list, {0, 0}, {300, 100});
    probe(list, true, true);
    probe(row);
    synthetic::pointerMove(at(row).x, at(row).y);
    synthetic::wheel(1);
    frame();
    EXPECT_EQ(presses(), (Trace{"List scroll -1"}));
    EXPECT_FLOAT_EQ(list->getComponent<test::Probe>()->last.scrollDelta, 1);
}

struct CaptureScene : test::UiScene {
    GameObject* buttonObject = widget("Ok", &hud->gameObject(), {0, 0}, {300, 150});
    Button* button = buttonObject->addComponent<Button>();
    int clicks = 0;
    CaptureScene() {
        probe(buttonObject);
        button->addListener([this] { ++clicks; });
    }
};

struct Capture : ::testing::Test, CaptureScene {};

TEST_F(Capture, AWindowOpeningAboveAPressedButtonDoesNotTakeItsRelease) {
    const Vec2 p = at(buttonObject);
    press(p);
    EXPECT_TRUE(button->isPressed());
    Canvas* popup = makeCanvas("Popup", "windows", 0);
    probe(widget("Cover", &popup->gameObject(), {0, 0}, {1080, 1920}));
    moveTo(p + Vec2{4, 3});
    release(p + Vec2{4, 3});
    EXPECT_EQ(presses(), (Trace{"Ok down 0", "Ok up 0", "Ok click 0"}));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    // The next tap is the popup's.
    tapAt(p);
    EXPECT_EQ(presses(), (Trace{"Cover down 0", "Cover up 0", "Cover click 0"}));
    EXPECT_EQ(clicks, 1);
}

TEST(UiCapture, APressedButtonThatGoesAwayIsCancelledWithoutAClick) {
    using Capture = CaptureScene;
    struct Case {
        const char* what;
        std::function<void(Capture&)> act;
    };
    const Case cases[] = {
        {"deactivated", [](Capture& f) { f.buttonObject->setActive(false); }},
        {"its parent deactivated", [](Capture& f) { f.hud->gameObject().setActive(false); }},
        {"button disabled", [](Capture& f) { f.button->setEnabled(false); }},
        {"not interactable", [](Capture& f) { f.button->setInteractable(false); }},
        {"group not interactable",
         [](Capture& f) { f.hud->gameObject().addComponent<CanvasGroup>()->setInteractable(false); }},
        {"pointer lost", [](Capture&) { synthetic::focusLost(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Capture f;
        const Vec2 p = f.at(f.buttonObject);
        f.press(p);
        ASSERT_TRUE(f.button->isPressed());
        c.act(f);
        f.frame();
        EXPECT_FALSE(f.button->isPressed());
        EXPECT_FALSE(f.ui.pressed(0));
        f.release(p);
        EXPECT_EQ(f.presses(), (Trace{"Ok down 0", "Ok up 0 cancelled"}));
        EXPECT_EQ(f.clicks, 0);
    }
}

TEST_F(Capture, ADestroyedButtonLetsGoOfItsPressAndTheNextTapIsFree) {
    GameObject* other = widget("Other", &hud->gameObject(), {0, 400}, {300, 150});
    probe(other);
    press(at(buttonObject));
    scene.destroy(buttonObject);
    frame();
    EXPECT_FALSE(ui.pressed(0));
    release(at(other));
    tapAt(at(other));
    EXPECT_EQ(presses(),
              (Trace{"Ok down 0", "Ok up 0 cancelled", "Other down 0", "Other up 0", "Other click 0"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(Capture, ADragFromAButtonInsideAScrollViewMovesTheScrollView) {
    GameObject* view = widget("View", &hud->gameObject(), {0, 0}, {800, 800});
    buttonObject->setParent(view, false);
    probe(view, true);
    const Vec2 p = at(buttonObject);
    press(p);
    moveTo(p + Vec2{0, 30});
    EXPECT_FALSE(button->isPressed()) << "the scroll view took the pointer";
    moveTo(p + Vec2{0, 60});
    release(p + Vec2{0, 60});
    EXPECT_EQ(presses(), (Trace{"Ok down 0", "Ok up 0 cancelled", "View begin 0", "View drag 0",
                                "View drag 0", "View end 0"}));
    EXPECT_EQ(clicks, 0);

    // A drag lost half way ends cancelled at the scroll view; the button heard its up already.
    press(p);
    moveTo(p + Vec2{0, 30});
    synthetic::focusLost();
    frame();
    EXPECT_EQ(presses(), (Trace{"Ok down 0", "Ok up 0 cancelled", "View begin 0", "View drag 0",
                                "View end 0 cancelled"}));
}

TEST_F(Capture, AMoveBeyondTheThresholdWithoutADragHandlerIsNoClick) {
    const Vec2 p = at(buttonObject);
    for (auto [offset, clicked] : {std::pair{Vec2{6, 8}, true}, std::pair{Vec2{7, 8}, false}}) {
        clicks = 0;
        press(p);
        moveTo(p + offset);
        release(p + offset);
        EXPECT_EQ(clicks, clicked ? 1 : 0) << offset.x << "," << offset.y;
        trace.clear();
    }
}

TEST_F(Capture, EnterAndExitFollowTheMouseAndAPressedFinger) {
    GameObject* other = widget("Other", &hud->gameObject(), {0, 400}, {300, 150});
    probe(other);
    const Vec2 a = at(buttonObject), b = at(other), away{5, 5};
    moveTo(away);
    trace.clear();
    moveTo(a);
    moveTo(b);
    moveTo(away);
    EXPECT_EQ(trace, (Trace{"Ok enter -1", "Ok exit -1", "Other enter -1", "Other exit -1"}));
    trace.clear();

    const TargetSize target{540, 960};
    synthetic::fingerDown(7, a.x, a.y, target);
    frame();
    synthetic::fingerMove(7, b.x, b.y, target);
    frame();
    synthetic::fingerUp(7, b.x, b.y, target);
    frame();
    EXPECT_EQ(trace,
              (Trace{"Ok enter 0", "Ok down 0", "Ok exit 0", "Other enter 0", "Ok up 0", "Other exit 0"}));
}

TEST_F(Capture, ATapHandedToAWidgetSkipsHitTesting) {
    Canvas* popup = makeCanvas("Popup", "windows", 0);
    widget("Cover", &popup->gameObject(), {0, 0}, {1080, 1920});
    ui.tap(buttonObject);
    EXPECT_EQ(presses(), (Trace{"Ok down 0", "Ok up 0", "Ok click 0"}));
    EXPECT_EQ(clicks, 1);
    ui.tap(nullptr);
    buttonObject->setActive(false);
    ui.tap(buttonObject);
    EXPECT_EQ(presses(), Trace{});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Capture, ATapByPathTakesTheRealWayAndIsStoppedByWhatCoversTheWidget) {
    EXPECT_TRUE(synthetic::tapWidget(engine, "hud/ok"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(synthetic::tapWidget(engine, "OK"));
    EXPECT_EQ(clicks, 2);
    Canvas* popup = makeCanvas("Popup", "windows", 0);
    widget("Cover", &popup->gameObject(), {0, 0}, {1080, 1920});
    EXPECT_TRUE(synthetic::tapWidget(engine, "Hud/Ok"));
    EXPECT_EQ(clicks, 2);
    LogCapture log;
    EXPECT_FALSE(synthetic::tapWidget(engine, "Hud/Missing/Ok"));
    EXPECT_EQ(log.count(LogLevel::Error) + log.count(LogLevel::Warning), 0);
}

}  // namespace
}  // namespace vh
