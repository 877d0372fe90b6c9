// Parallax layers: where a world layer and an interface layer land for a position between 0 and 1
// (and beyond), driven together through one MapParallax.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "presentation/map_parallax.h"
#include "ui/rect.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

struct ParallaxCase {
    const char* name;
    Vec2 pos;
    Vec3 world;     // the world layer's position
    Vec2 anchored;  // the interface layer's anchored position
};

TEST(MapParallax, LayersSlideFromTheirMaxAtZeroToTheirMinAtOne) {
    ScopedPlatform platform;
    test::Views views;
    Scene& scene = views.scene;
    // Both layers run from max (6, 10, 3) at 0 to min (-4, 2, -1) at 1. The world layer hangs under
    // a moved parent: it is placed in the world, not against its parent.
    GameObject* parent = scene.create("parent");
    parent->setPosition({100, -50, 7});
    auto* field = scene.create("far hills", parent)->addComponent<ParallaxFieldObject>();
    GameObject* canvasLayer = scene.create("clouds");
    RectTransform& rect = rectOf(*canvasLayer);
    auto* canvas = canvasLayer->addComponent<ParallaxCanvasObject>();
    for (ParallaxObject* o : {static_cast<ParallaxObject*>(field), static_cast<ParallaxObject*>(canvas)}) {
        o->min = {-4, 2, -1};
        o->max = {6, 10, 3};
        o->init();
    }
    auto* parallax = scene.create("parallax")->addComponent<MapParallax>();
    parallax->objects = {field, canvas};

    const ParallaxCase cases[] = {
        {"at zero: max", {0, 0}, {6, 10, 3}, {6, 10}},
        {"at one: min", {1, 1}, {-4, 2, -1}, {-4, 2}},
        // Depth follows the vertical position, not the horizontal one.
        {"between", {0.25f, 0.75f}, {3.5f, 4, 0}, {3.5f, 4}},
        {"only across", {1, 0}, {-4, 10, 3}, {-4, 10}},
        {"beyond both ends", {-0.5f, 1.5f}, {11, -2, -3}, {11, -2}},
    };
    for (const ParallaxCase& c : cases) {
        parallax->OnPositionUpdate(c.pos);
        const Vec3 p = field->gameObject().position();
        EXPECT_NEAR(p.x, c.world.x, 1e-4) << c.name;
        EXPECT_NEAR(p.y, c.world.y, 1e-4) << c.name;
        EXPECT_NEAR(p.z, c.world.z, 1e-4) << c.name;
        EXPECT_NEAR(rect.anchoredPosition().x, c.anchored.x, 1e-4) << c.name;
        EXPECT_NEAR(rect.anchoredPosition().y, c.anchored.y, 1e-4) << c.name;
    }
}

}  // namespace
}  // namespace vh::presentation
