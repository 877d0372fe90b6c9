// Rectangles inside canvases: anchors, pivots, offsets, and a top canvas following the target's
// shape.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/platform.h"
#include "ui/canvas.h"
#include "ui/rect.h"

namespace vh {
namespace {

struct CanvasAt {
    ScopedPlatform platform;
    Engine engine;
    GameObject* root;
    Canvas* canvas;

    CanvasAt(int w, int h) : engine(makeBackend({BackendKind::Null, w, h, "test"})) {
        root = engine.scene().create("Canvas");
        canvas = root->addComponent<Canvas>(engine.uiCamera());
    }
    GameObject* child(const char* name, GameObject* parent = nullptr) {
        GameObject* o = engine.scene().create(name, parent ? parent : root);
        rectOf(*o);
        return o;
    }
};

void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
}

TEST(UiRect, CanvasFitsTheReferenceLayoutAtEveryShape) {
    struct Case {
        int w, h;
        Vec2 size;
    } cases[] = {
        {540, 960, {1080, 1920}},    // the reference shape, halved
        {1080, 1920, {1080, 1920}},  // the reference itself
        {960, 960, {1920, 1920}},    // wider: the height holds, the width grows
        {540, 1200, {1080, 2400}},   // taller: the width holds
    };
    for (const Case& c : cases) {
        CanvasAt at(c.w, c.h);
        expectNear(at.canvas->size(), c.size);
        EXPECT_NEAR(at.canvas->scaleFactor(), c.w / c.size.x, 1e-4f);
    }
}

TEST(UiRect, AnchoredWidgetsFollowTheEdgesAtThreeWindowSizes) {
    // A top bar stretched along the top edge, a button in the bottom-right corner, a centred
    // panel: their screen places at three target sizes.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{720, 960}}) {
        CanvasAt at(w, h);
        GameObject* bar = at.child("TopBar");
        auto& barRect = rectOf(*bar);
        barRect.setAnchors({0, 1}, {1, 1});
        barRect.setPivot({0.5f, 1});
        barRect.setSizeDelta({0, 200});
        barRect.setAnchoredPosition({0, 0});

        GameObject* button = at.child("Button");
        rectOf(*button).place({1, 0}, {200, 100}, {-20, 20});

        GameObject* panel = at.child("Panel");
        rectOf(*panel).place({0.5f, 0.5f}, {600, 400});

        const float k = at.canvas->scaleFactor();
        const Camera& cam = at.engine.uiCamera();
        auto screen = [&](Vec2 world) { return cam.worldToScreen(world); };

        const auto barCorners = barRect.worldCorners();
        expectNear(screen(barCorners[1]), {0, 0});                            // top-left
        expectNear(screen(barCorners[3]), {static_cast<float>(w), 200 * k});  // bottom-right
        const auto bc = rectOf(*button).worldCorners();
        expectNear(screen(bc[3]), {w - 20 * k, h - 20 * k});    // bottom-right
        expectNear(screen(bc[1]), {w - 220 * k, h - 120 * k});  // top-left
        const UiRect pb = rectOf(*panel).worldBounds();
        expectNear(screen(pb.center()), {w / 2.0f, h / 2.0f});
        EXPECT_NEAR(pb.width * k, 600 * k, 0.01f);
    }
}

TEST(UiRect, OffsetsKeepTheOtherCornerAndChildrenFollowAResize) {
    CanvasAt at(540, 960);
    GameObject* panel = at.child("Panel");
    auto& p = rectOf(*panel);
    p.stretch(10, 20, 30, 40);
    expectNear(p.size(), {1080 - 40, 1920 - 60});
    expectNear(p.offsetMin(), {10, 20});
    expectNear(p.offsetMax(), {-30, -40});

    p.setOffsetMin({100, 20});
    expectNear(p.offsetMax(), {-30, -40});
    expectNear(p.size(), {1080 - 130, 1920 - 60});

    // A child pinned to the panel's top-right corner moves when the panel grows.
    GameObject* badge = at.child("Badge", panel);
    rectOf(*badge).place({1, 1}, {50, 50});
    const Vec2 before = rectOf(*badge).worldBounds().max();
    p.setOffsetMax({-10, -40});
    const Vec2 after = rectOf(*badge).worldBounds().max();
    EXPECT_NEAR(after.x - before.x, 20, 0.01f);
    EXPECT_NEAR(after.y, before.y, 0.01f);
}

TEST(UiRect, HitTestFollowsScaleAndRejectsAZeroScale) {
    CanvasAt at(540, 960);
    GameObject* star = at.child("Star");
    auto& r = rectOf(*star);
    r.place({0.5f, 0.5f}, {100, 100});
    EXPECT_TRUE(r.containsWorld({40, 40}));
    star->setLocalScale({0.5f, 0.5f, 1});
    EXPECT_FALSE(r.containsWorld({40, 40}));
    EXPECT_TRUE(r.containsWorld({20, 20}));
    star->setLocalScale({0, 0, 1});  // the pop-in starts from nothing
    EXPECT_FALSE(r.containsWorld({0, 0}));
}

}  // namespace
}  // namespace vh
