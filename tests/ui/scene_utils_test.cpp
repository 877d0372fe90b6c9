// Shortcuts on scene and interface objects.
#include "ui/scene_utils.h"

#include <gtest/gtest.h>

#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "input_fixture.h"
#include "ui/image.h"
#include "ui/scroll.h"

namespace vh {
namespace {

// Checks the utils helpers against a small widget tree hung under the fixture's hud: rect and
// canvas lookups, child search and removal, alpha changes, world-to-canvas conversion and the
// debug label. GoogleTest builds the fixture anew for each test, so children destroyed in one test
// are back in the next. The members initialise in declaration order after the base, so a parent
// has to be declared before the objects created under it.
struct SceneUtils : test::UiFixture {
    // Hud > Panel(rect) > Plain(no rect) > Deep(rect); Hud > Panel > Row, Row2.
    GameObject* panel = widget("Panel", &hud->gameObject(), {0, 0}, {400, 400});
    GameObject* plain = scene.create("Plain", panel);
    GameObject* deep = widget("Deep", plain, {0, 0}, {10, 10});
    GameObject* row = widget("Row", panel, {0, 0}, {10, 10});
    // Differs from its earlier sibling only in case, so a search for "ROW" matches both and must
    // return the first.
    GameObject* row2 = widget("row", panel, {0, 0}, {10, 10});
};

TEST_F(SceneUtils, LookupsWalkTheHierarchyAsTheScreensNeed) {
    struct Case {
        const char* name;
        // Untyped pointers let one table hold rects, canvases and objects; the check is on
        // identity, not on equal contents.
        const void* got;
        const void* expected;
    };
    std::deque<GameObject*> queue;
    const Case cases[] = {
        {"rect of an object", utils::getRT(panel), panel->getComponent<RectTransform>()},
        {"rect of one of its components", utils::getRT(panel->getComponent<test::Box>()),
         panel->getComponent<RectTransform>()},
        {"no rect on a plain object", utils::getRT(plain), nullptr},
        {"canvas above a rect chain", utils::findCanvas(utils::getRT(panel)), hud},
        // The chain of rectangles breaks at the plain object.
        {"no canvas past a plain object", utils::findCanvas(utils::getRT(deep)), nullptr},
        {"deep child, breadth first, case ignored", utils::findDeepChild(&hud->gameObject(), "ROW", queue),
         row},
        {"the parent itself first", utils::findDeepChild(panel, "panel", queue), panel},
        {"deep below a plain object", utils::findDeepChild(panel, "deep", queue), deep},
        {"none", utils::findDeepChild(panel, "nothing", queue), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
    // The initialisers run in order, so this sees the queue as left by the last search, the one
    // that finds nothing.
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(utils::isNull(nullptr));
    EXPECT_TRUE(utils::isNotNull(panel));
}

TEST_F(SceneUtils, ChildrenGoLastFirstAndOneMayStay) {
    utils::DestroyChildrenExcept(panel, row);
    EXPECT_TRUE(plain->destroying());
    EXPECT_TRUE(row2->destroying());
    EXPECT_FALSE(row->destroying());
    // Destruction is only flagged until a frame runs, so the child count is read after it.
    frame();
    EXPECT_EQ(panel->childCount(), 1u);
    // With true the children are gone at once: the count is zero with no frame in between.
    utils::DestroyChildren(panel, true);
    EXPECT_EQ(panel->childCount(), 0u);
}

TEST_F(SceneUtils, AlphaKeepsTheColourAndACanvasPointFollowsTheCamera) {
    auto* img = scene.create("Img")->addComponent<Image>(engine.sprites());
    img->setColor({10, 20, 30, 255});
    utils::SetAlpha(*img, 0.5f);
    // The tolerance covers rounding to a 0-255 channel: 127/255 is about 0.498, 128/255 about
    // 0.502.
    EXPECT_NEAR(utils::getAlpha(*img), 0.5f, 0.01f);
    EXPECT_EQ(img->color().r, 10);
    auto* sprite = scene.create("Sprite")->addComponent<SpriteRenderer>();
    sprite->setColor({1, 2, 3, 255});
    utils::SetAlpha(*sprite, 0);
    EXPECT_EQ(sprite->color().a, 0);
    EXPECT_EQ(sprite->color().b, 3);

    // The world point the map camera shows at the centre lands at the canvas's centre (pivot
    // in the middle: the anchored position is zero), the bottom-left corner at minus half.
    Canvas::updateAll(scene);
    const RectTransform& canvas = hud->rectTransform();
    const Camera& cam = engine.mapCamera();
    const Vec2 centre = utils::WorldToCanvasPosition(canvas, cam, cam.screenToWorld(Vec3{270, 480, 0}));
    EXPECT_NEAR(centre.x, 0, 0.5f);
    EXPECT_NEAR(centre.y, 0, 0.5f);
    // Screen y grows downwards, so y = 960 is the bottom edge, while canvas y grows upwards and
    // gives minus half the height.
    const Vec2 corner = utils::WorldToCanvasPosition(canvas, cam, cam.screenToWorld(Vec3{0, 960, 0}));
    EXPECT_NEAR(corner.x, -canvas.size().x / 2, 0.5f);
    EXPECT_NEAR(corner.y, -canvas.size().y / 2, 0.5f);
}

TEST_F(SceneUtils, TheDebugTextIsAWorldLabelInTheMarkersLayer) {
    GameObject* parent = scene.create("Building");
    Label* label = utils::createDebugText3D(parent, engine.text());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->gameObject().name(), "debugText");
    EXPECT_EQ(label->gameObject().parent(), parent);
    EXPECT_EQ(label->text(), "hello");
    EXPECT_EQ(label->sortingLayer(), "markers");
    // The product is the font's height in world units, so size and scale may change together as
    // long as it stays 1.5.
    EXPECT_FLOAT_EQ(label->unitsPerPixel() * static_cast<float>(label->fontSize()), 1.5f);
    EXPECT_EQ(utils::createDebugText3D(nullptr, engine.text()), nullptr);
}

}  // namespace
}  // namespace vh
