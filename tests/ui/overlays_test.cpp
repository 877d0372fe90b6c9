// Overlays: the scene fade and the blocking overlay reach their ends and call back, asked twice
// or turned back half way; the tutorial darkening lets taps through its hole only, and a rounded
// hole holds what lies inside its edges and arcs; the error
// dialog shows its texts and closes on OK; and a rendered list with the hole over one row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/support/picture_dir.h"
#include "engine/touch_input.h"
#include "platform/log.h"
#include "ui/button.h"
#include "ui/canvas.h"
#include "ui/events.h"
#include "ui/image.h"
#include "ui/overlays.h"
#include "ui/rect.h"
#include "ui/scroll.h"
#include "ui/text.h"

namespace vh {
namespace {

using test::EngineFixture;

struct OverlayFixture : EngineFixture {
    Tweens tweens;  // after the engine: it must go first
    OverlayFixture() { tweens.install(engine); }
    float alphaOf(const OverlayFader& f) { return f.gameObject().getComponent<CanvasGroup>()->alpha(); }
    // Enough frames for seconds of scaled time, and one more for a tween's first frame.
    void run(double seconds) { frames(static_cast<int>(std::lround(seconds / 0.02)) + 1); }
};

TEST_F(OverlayFixture, SceneFadeReachesItsEndsAndCallsBackOnceForEveryAsk) {
    SceneFade fade(engine, tweens);
    OverlayFader& f = *fade.fader();
    EXPECT_FALSE(fade.object()->activeSelf());

    int in = 0;
    fade.fadeIn([&] { ++in; });
    run(0.25);
    EXPECT_EQ(f.state(), OverlayFader::State::Showing);
    fade.fadeIn([&] { ++in; });  // asked again on the way: the same fade, both called at its end
    run(0.25);
    EXPECT_EQ(f.state(), OverlayFader::State::Shown);
    EXPECT_FLOAT_EQ(alphaOf(f), 1);
    EXPECT_EQ(in, 2);
    fade.fadeIn([&] { ++in; });  // already in: at once
    EXPECT_EQ(in, 3);

    int out = 0;
    fade.fadeOut([&] { ++out; });
    run(SceneFade::kSeconds);
    EXPECT_EQ(f.state(), OverlayFader::State::Hidden);
    EXPECT_FLOAT_EQ(alphaOf(f), 0);
    EXPECT_FALSE(fade.object()->activeSelf());
    EXPECT_EQ(out, 1);
    EXPECT_EQ(in, 3);

    // Taken by a full reload: a fade asked for then still calls back, with an error line.
    scene.destroyNow(fade.object());
    LogCapture log;
    fade.fadeIn([&] { ++in; });
    EXPECT_EQ(in, 4);
    EXPECT_TRUE(log.contains(LogLevel::Error, "scene fade is gone"));
}

TEST_F(OverlayFixture, BlockingOverlayShowAndHideAreIdempotentAndTurnBack) {
    using State = OverlayFader::State;
    enum Op { Show, Hide, Wait };  // Wait: one frame of a tenth of a second
    struct Case {
        const char* name;
        std::vector<Op> ops;
        State state;
        float alpha;
    };
    const Case cases[] = {
        {"show fades in", {Show, Wait}, State::Showing, 0.5f},
        {"show twice: one fade, not a restart", {Show, Wait, Show, Wait}, State::Shown, 1},
        {"hide while hidden does nothing", {Hide, Wait}, State::Hidden, 0},
        {"hide twice: one fade", {Show, Wait, Wait, Hide, Wait, Hide, Wait}, State::Hidden, 0},
        {"show during a hide turns back", {Show, Wait, Wait, Hide, Wait, Show}, State::Showing, 0.5f},
        {"and comes back up in the time left", {Show, Wait, Wait, Hide, Wait, Show, Wait}, State::Shown, 1},
        {"hide during a show turns back", {Show, Wait, Hide, Wait}, State::Hidden, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockingOverlay overlay(engine, tweens);
        for (Op op : c.ops) {
            if (op == Show) overlay.show();
            if (op == Hide) overlay.hide();
            if (op == Wait) frame(0.1);
        }
        EXPECT_EQ(overlay.fader()->state(), c.state);
        EXPECT_NEAR(alphaOf(*overlay.fader()), c.alpha, 0.1f);
        // Up, it takes pointers anywhere; hidden, none.
        const Image* dim = overlay.object()->child(0)->getComponent<Image>();
        const Vec2 somewhere = rectOf(*overlay.object()).worldBounds().center() + Vec2{300, -700};
        EXPECT_EQ(dim->raycast(somewhere), c.state != State::Hidden);
        scene.destroyNow(overlay.object());
    }
}

TEST_F(EngineFixture, TheTutorialHoleLetsTapsThroughOnlyInsideIt) {
    TouchInput input(engine);
    UiEventSystem events(engine, input);
    GameObject* hud = scene.create("Hud");
    const Canvas* canvas = hud->addComponent<Canvas>(engine.uiCamera());
    GameObject* buttonObject = scene.create("Build", hud);
    rectOf(*buttonObject).place({0.5f, 0.2f}, {300, 120});
    const Image* button = buttonObject->addComponent<Image>(engine.sprites());
    buttonObject->addComponent<Button>();
    HoleOverlay* hole = HoleOverlay::create(engine);
    const UiRect b = rectOf(*buttonObject).worldBounds();
    hole->setHoleAround(rectOf(*buttonObject));
    // What a press at a world point of the canvas lands on, as the event system picks it.
    auto hitAt = [&](Vec2 world) -> const Graphic* { return events.raycast(canvas->worldToScreen(world)); };

    struct Case {
        const char* name;
        Vec2 at;
        const Graphic* hit;
    };
    const Vec2 half = hole->holeHalfSize();
    const Case cases[] = {
        {"centre of the button", b.center(), button},
        {"corner of the button", b.min() + Vec2{4, 4}, button},
        {"just outside the hole", b.center() + Vec2{half.x + 4, 0}, hole},
        {"just above the hole", b.center() + Vec2{0, half.y + 4}, hole},
        {"far from the hole", b.center() + Vec2{0, 900}, hole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hitAt(c.at), c.hit);
    }

    // Through the real event path: a tap in the hole clicks the button; with the hole shrunk to
    // the button's middle, a tap on the button's corner is taken by the darkening.
    int clicks = 0;
    buttonObject->getComponent<Button>()->addListener([&] { ++clicks; });
    auto tapAt = [&](Vec2 world) {
        const Vec2 at = canvas->worldToScreen(world);
        synthetic::pointerDown(at.x, at.y);
        frame();
        synthetic::pointerUp(at.x, at.y);
        frame();
    };
    tapAt(b.center());
    EXPECT_EQ(clicks, 1);
    hole->setHole(b.center(), 20);
    tapAt(b.min() + Vec2{4, 4});
    EXPECT_EQ(clicks, 1);
    tapAt(b.center());
    EXPECT_EQ(clicks, 2);

    // Moved elsewhere, the old place is covered and the new one open; without a hole, all is.
    hole->setHole(b.center() + Vec2{0, 600}, 80);
    EXPECT_EQ(hitAt(b.center()), hole);
    EXPECT_EQ(hitAt(b.center() + Vec2{0, 600}), nullptr);
    hole->setHole(b.center(), 0);
    EXPECT_EQ(hitAt(b.center()), hole);
    // An inactive overlay takes nothing.
    hole->gameObject().parent()->setActive(false);
    EXPECT_EQ(hitAt(b.center()), button);
    EXPECT_EQ(hitAt(b.center() + Vec2{0, 900}), nullptr);
}

TEST_F(EngineFixture, ErrorDialogShowsItsTextsAndOkClosesIt) {
    TouchInput input(engine);
    UiEventSystem events(engine, input);
    ErrorDialog* dialog = ErrorDialog::create(engine);
    EXPECT_FALSE(dialog->isShown());
    dialog->Show("Saving failed", "The game could not be saved.");
    frame();
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(dialog->title(), "Saving failed");
    ASSERT_TRUE(dialog->okButton());
    GameObject* ok = &dialog->okButton()->gameObject();
    const Vec2 okCentre =
        dialog->gameObject().getComponent<Canvas>()->worldToScreen(rectOf(*ok).worldBounds().center());
    EXPECT_EQ(UiEventSystem::handlerObject(&events.raycast(okCentre)->gameObject()), ok);
    // The caller's own listener runs after the close.
    bool shownAtListener = true;
    dialog->okButton()->addListener([&] { shownAtListener = dialog->isShown(); });

    events.tap(ok);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(shownAtListener);
    EXPECT_EQ(events.raycast(okCentre), nullptr);

    dialog->Show("Again", "Second text");
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(dialog->text(), "Second text");
    frame();
}

// A scrolled list of rows with the tutorial darkening over the whole screen and its hole over
// one row, rendered offscreen at 540 x 960 (the picture is left next to the test program).
TEST(UiOverlays, ARenderedListShowsOnlyTheRowInTheHoleUndimmed) {
    ScopedPlatform platform;
    Engine engine(makeBackend({BackendKind::Offscreen, 540, 960, "test"}));
    Scene& scene = engine.scene();
    GameObject* canvasObject = scene.create("Hud");
    canvasObject->addComponent<Canvas>(engine.uiCamera());
    GameObject* panel = scene.create("Panel", canvasObject);
    rectOf(*panel).stretch(60, 160, 60, 160);
    panel->addComponent<Image>(engine.sprites())->setColor({40, 46, 60, 255});
    GameObject* listRoot = scene.create("List", panel);
    ScrollView* view = buildVerticalScrollView(*listRoot);
    rectOf(*listRoot).stretch(20, 20, 20, 20);

    // The builder's content is a column that stacks its rows and grows to hold them.
    RectTransform* content = view->content();
    std::vector<GameObject*> rows;
    for (int i = 0; i < 14; ++i) {
        GameObject* row = scene.create("Row" + std::to_string(i), &content->gameObject());
        rectOf(*row).setSizeDelta({880, 150});
        const uint8_t shade = static_cast<uint8_t>(120 + (i % 2) * 40);
        row->addComponent<Image>(engine.sprites())
            ->setColor({shade, static_cast<uint8_t>(shade - 30), 70, 255});
        GameObject* icon = scene.create("Icon", row);
        rectOf(*icon).place({0, 0.5f}, {110, 110}, {85, 0});
        icon->addComponent<Image>(engine.sprites(), "Sprites/money", 110, 110);
        GameObject* caption = scene.create("Caption", row);
        rectOf(*caption).place({0, 0.5f}, {420, 100}, {380, 0});
        auto* text = caption->addComponent<UiText>(engine.text(), "Mine " + std::to_string(i + 1));
        text->setFontSize(48);
        text->setAlignment(TextAlign::Left, VerticalAlign::Middle);
        rows.push_back(row);
    }
    Canvas::updateAll(scene);
    view->setVerticalNormalizedPosition(0.4f);
    Canvas::updateAll(scene);

    HoleOverlay* hole = HoleOverlay::create(engine);
    GameObject* target = rows[6];
    Canvas::updateAll(scene);
    const UiRect targetBounds = rectOf(*target).worldBounds();
    const Vec2 holeCentre = targetBounds.center() + Vec2{250, 0};  // over the row's plain right part
    hole->setHole(holeCentre, targetBounds.height * 0.6f);
    engine.runFrame(0.02);

    ASSERT_TRUE(saveScreenshot(engine.backend(), test::pictureDir() / "ui_overlays_hole_list.png"));

    // The row in the hole shows its own colour; the same kind of row elsewhere is darkened.
    const Canvas& canvas = *canvasObject->getComponent<Canvas>();
    auto pixel = [&](Vec2 world) {
        const Vec2 s = canvas.worldToScreen(world);
        return engine.backend().pixelAt(static_cast<int>(s.x), static_cast<int>(s.y)).value_or(Color{});
    };
    const Color own = rows[6]->getComponent<Image>()->color();
    const Vec2 inHole = holeCentre + Vec2{40, 0};
    const Vec2 otherRow = rectOf(*rows[4]).worldBounds().center() + Vec2{290, 0};
    EXPECT_EQ(pixel(inHole), own);
    const Color dimmed = pixel(otherRow);
    EXPECT_LT(dimmed.r, own.r / 2);
    EXPECT_LT(dimmed.g, own.g / 2);
    EXPECT_GT(dimmed.r, 0);  // darkened, not blacked out

    // A hole that hugs the whole row, as a tutorial row on a wide card has it: the row shows
    // undimmed out to its ends, the rows beside it and the places past the rounded corners are
    // dimmed, and the rim is as narrow along the long edges as round the corners.
    const float margin = 16;
    hole->setHoleAround(*rows[6]->getComponent<RectTransform>(), margin);
    engine.runFrame(0.02);
    ASSERT_TRUE(saveScreenshot(engine.backend(), test::pictureDir() / "ui_overlays_wide_hole.png"));
    const UiRect h = hole->holeBounds();
    EXPECT_NEAR(h.width, targetBounds.width + 2 * margin, 0.5f);
    EXPECT_NEAR(h.height, targetBounds.height + 2 * margin, 0.5f);
    const auto dimmedAt = [&](Vec2 world) {
        const Color p = pixel(world);
        return p.r < own.r / 2 && p.g < own.g / 2;
    };
    struct Spot {
        const char* name;
        Vec2 at;
        bool dim;
    };
    const Vec2 c = targetBounds.center();
    const float w = targetBounds.width / 2, ht = targetBounds.height / 2;
    const Spot spots[] = {
        {"the row's middle", c + Vec2{40, 0}, false},
        {"near its left end", c + Vec2{-w + 6, 0}, false},
        {"near its right end", c + Vec2{w - 6, 0}, false},
        {"its upper right corner", c + Vec2{w - 5, ht - 5}, false},
        {"just inside the long upper edge", c + Vec2{0, ht + margin - 6}, false},
        {"just past the long upper edge", c + Vec2{0, ht + margin + 6}, true},
        {"just past the right end", c + Vec2{w + margin + 6, 0}, true},
        {"past the rounded corner", c + Vec2{w + margin - 3, ht + margin - 3}, true},
        {"the row above", rectOf(*rows[5]).worldBounds().center() + Vec2{0, 40}, true},
    };
    for (const Spot& spot : spots) EXPECT_EQ(dimmedAt(spot.at), spot.dim) << spot.name;
}

// Which points a rounded hole holds: inside the straight edges up to them, past a corner's arc not;
// a round hole is the rounded one whose corners meet; nonsense sizes make no hole.
TEST_F(EngineFixture, ARoundedHoleHoldsWhatLiesInsideItsEdgesAndArcs) {
    HoleOverlay* hole = HoleOverlay::create(engine);
    struct Case {
        const char* name;
        Vec2 half;
        float corner;
        Vec2 at;
        bool in;
    };
    const Case cases[] = {
        {"wide: the middle", {300, 60}, 40, {0, 0}, true},
        {"wide: inside the right end", {300, 60}, 40, {299, 0}, true},
        {"wide: past the right end", {300, 60}, 40, {301, 0}, false},
        {"wide: inside the upper edge far from the middle", {300, 60}, 40, {250, 59}, true},
        {"wide: past the upper edge", {300, 60}, 40, {0, 61}, false},
        {"wide: inside the corner's arc", {300, 60}, 40, {280, 40}, true},
        {"wide: in the box but past the arc", {300, 60}, 40, {295, 55}, false},
        {"square corners: the box's corner", {300, 60}, 0, {299, 59}, true},
        {"corner larger than the box allows", {300, 60}, 500, {0, 59}, true},
        {"corner larger than the box allows: clipped to a half-disc end", {300, 60}, 500, {295, 55}, false},
    };
    const Vec2 centre{100, -50};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hole->setHole(centre, c.half, c.corner);
        EXPECT_TRUE(hole->hasHole());
        EXPECT_LE(hole->holeCornerRadius(), std::min(c.half.x, c.half.y));
        EXPECT_EQ(hole->inHole(centre + c.at), c.in);
    }
    hole->setHole(centre, 50);
    EXPECT_TRUE(hole->inHole(centre + Vec2{49, 0}));
    EXPECT_TRUE(hole->inHole(centre + Vec2{34, 34}));
    EXPECT_FALSE(hole->inHole(centre + Vec2{36, 36}));
    for (const Vec2 half : {Vec2{0, 60}, Vec2{300, -1}, Vec2{std::nanf(""), 60}}) {
        hole->setHole(centre, half, 10);
        EXPECT_FALSE(hole->hasHole());
        EXPECT_FALSE(hole->inHole(centre));
    }
}

}  // namespace
}  // namespace vh
