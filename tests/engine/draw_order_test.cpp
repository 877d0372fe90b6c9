// The sorted pass: layer, order, y in the objects layer, sort groups, what is left out, culling
// and batching by texture.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/sprite_renderer.h"
#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;

// One object of a test scene. A group (group = true) carries a SortGroup; parts name it as parent.
struct Item {
    Item(std::string name_, std::string layer_ = "objects", int order_ = 0, float y_ = 0,
         std::string parent_ = "", bool group_ = false)
        : name(std::move(name_)),
          layer(std::move(layer_)),
          order(order_),
          y(y_),
          parent(std::move(parent_)),
          group(group_) {}
    std::string name;
    std::string layer;
    int order;
    float y;
    std::string parent;
    bool group;
};

struct OrderCase {
    const char* title;
    std::vector<Item> items;            // in scene-walk order
    std::vector<std::string> expected;  // back to front
};

class DrawOrderTest : public EngineFixture, public ::testing::WithParamInterface<OrderCase> {
  protected:
    std::vector<std::string> drawnNames() {
        engine.renderQueue().recordOrder = true;
        engine.render();
        std::vector<std::string> names;
        for (const Drawable* d : engine.renderQueue().lastOrder()) names.push_back(d->gameObject().name());
        return names;
    }
};

TEST_P(DrawOrderTest, BackToFront) {
    const Sprite& art = engine.sprites().load("Sprites/demo_crate", 8, 8);
    for (const Item& item : GetParam().items) {
        GameObject* parent = item.parent.empty() ? nullptr : scene.find(item.parent);
        GameObject* o = scene.create(item.name, parent);
        // Parts are placed by world y, whatever their group's position.
        o->setPosition({0, item.y, 0});
        if (item.group) {
            auto* g = o->addComponent<SortGroup>();
            g->setSortingLayer(item.layer);
            g->setSortingOrder(item.order);
            continue;
        }
        auto* r = o->addComponent<SpriteRenderer>(&art, Vec2{4, 4});
        r->setSortingLayer(item.layer);
        r->setSortingOrder(item.order);
    }
    EXPECT_EQ(drawnNames(), GetParam().expected);
}

const OrderCase kOrderCases[] = {
    {"layers come first, whatever the order",
     {{"fly", "fly", -100},
      {"ground", "ground", 100},
      {"bg", "background", 500},
      {"fx", "fx", 0},
      {"marker", "markers", 0},
      {"unit", "objects", 50}},
     {"bg", "ground", "marker", "unit", "fx", "fly"}},
    {"interface layers over every world layer",
     {{"fade", "fade"}, {"hud", "hud", -1000}, {"window", "windows"}, {"fly", "fly", 30000}},
     {"fly", "hud", "window", "fade"}},
    {"order within a layer, the walk breaks ties",
     {{"edge_b", "ground", 0},
      {"centre", "ground", -1000},
      {"painter", "ground", 1},
      {"edge_a", "ground", 0}},
     {"centre", "edge_b", "edge_a", "painter"}},
    {"objects: higher y first",
     {{"low", "objects", 0, -3}, {"high", "objects", 0, 2}, {"mid", "objects", 0, 1}},
     {"high", "mid", "low"}},
    {"objects: order before y", {{"front", "objects", 1, 9}, {"back", "objects", 0, -9}}, {"back", "front"}},
    {"y does not sort other layers",
     {{"first", "ground", 0, -5}, {"second", "ground", 0, 5}, {"third", "fx", 0, 5}, {"fourth", "fx", 0, -5}},
     {"first", "second", "third", "fourth"}},
    {"a building's parts stay together",
     // House A stands behind house B; A's roof reaches lower than B's base, and a loose unit
     // stands between the two houses.
     {{"A", "objects", 0, 2, "", true},
      {"A_base", "objects", 0, 2, "A"},
      {"A_roof", "objects", 5, -1, "A"},
      {"B", "objects", 0, 1, "", true},
      {"B_base", "objects", 0, 1, "B"},
      {"B_badge", "fly", 0, 1, "B"},
      {"unit", "objects", 0, 1.5f}},
     {"A_base", "A_roof", "unit", "B_base", "B_badge"}},
    {"inside a group: layer, then order, then y",
     {{"G", "objects", 0, 0, "", true},
      {"icon", "fly", 0, 0, "G"},
      {"shadow", "ground", 0, 0, "G"},
      {"front", "objects", 0, -1, "G"},
      {"back", "objects", 0, 1, "G"}},
     {"shadow", "back", "front", "icon"}},
    {"a group is placed by its own layer and order",
     {{"G", "ground", -5, 0, "", true}, {"part", "fly", 99, 0, "G"}, {"tile", "ground", 0}},
     {"part", "tile"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DrawOrderTest, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(EngineFixture, HiddenSpritesAreNotDrawn) {
    const Sprite& art = engine.sprites().load("Sprites/demo_crate", 8, 8);
    auto add = [&](const char* name) { return scene.create(name)->addComponent<SpriteRenderer>(&art); };
    add("shown");
    add("disabled")->setEnabled(false);
    add("transparent")->setAlpha(0);
    add("no_sprite")->setSprite(nullptr);
    add("inactive")->gameObject().setActive(false);
    GameObject* parent = scene.create("hidden_parent");
    parent->setActive(false);
    scene.create("under_hidden", parent)->addComponent<SpriteRenderer>(&art);

    engine.renderQueue().recordOrder = true;
    engine.render();
    ASSERT_EQ(engine.renderQueue().lastOrder().size(), 1u);
    EXPECT_EQ(engine.renderQueue().lastOrder()[0]->gameObject().name(), "shown");
    EXPECT_EQ(engine.renderStats().drawn, 1u);
}

TEST_F(EngineFixture, UnknownSortingLayerIsAnErrorAndKeepsTheLayer) {
    LogCapture log;
    auto* r = scene.create("o")->addComponent<SpriteRenderer>();
    r->setSortingLayer("fx");
    r->setSortingLayer("Fx");
    EXPECT_EQ(r->sortingLayer(), "fx");
    EXPECT_TRUE(log.contains(LogLevel::Error, "unknown sorting layer Fx"));
}

// The map camera shows 10 x 10 world units around (100, 0) on a 100 x 100 target; the UI camera
// shows 100 x 100 units around the origin.
struct CullFixture : EngineFixture {
    CullFixture() {
        engine.mapCamera().setPosition({100, 0, -10});
        engine.mapCamera().setOrthographicSize(5);
        engine.uiCamera().setOrthographicSize(50);
    }
    Engine engine{makeBackend({BackendKind::Null, 100, 100, "cull"})};
    Scene& scene = engine.scene();

    SpriteRenderer* sprite(const char* name, Vec2 at, Vec2 size, float degrees = 0,
                           const char* layer = "ground") {
        const Sprite& art = engine.sprites().load("Sprites/demo_crate", 8, 8);
        GameObject* o = scene.create(name);
        o->setPosition({at.x, at.y, 0});
        o->setLocalRotation(degrees);
        auto* r = o->addComponent<SpriteRenderer>(&art, size);
        r->setSortingLayer(layer);
        return r;
    }
    std::vector<std::string> drawn() {
        engine.renderQueue().recordOrder = true;
        engine.render();
        std::vector<std::string> names;
        for (const Drawable* d : engine.renderQueue().lastOrder()) names.push_back(d->gameObject().name());
        return names;
    }
};

TEST_F(CullFixture, SpritesOutsideTheirCameraAreCulled) {
    sprite("inside", {100, 0}, {1, 1});
    sprite("straddling_left_edge", {95, 0}, {1, 1});
    sprite("just_outside_right", {105.6f, 0}, {1, 1});
    sprite("far_away", {0, 0}, {1, 1});
    // A 0.2 x 8 bar standing 1.5 right of the edge: only turned on its side does it reach in.
    sprite("turned_bar", {106.5f, 0}, {0.2f, 8}, 90);
    sprite("upright_bar", {106.5f, 3}, {0.2f, 8});
    // The UI camera looks at the origin, so this is seen although the map camera is far away.
    sprite("hud_icon", {0, 0}, {10, 10}, 0, "hud");
    sprite("hud_offscreen", {80, 0}, {10, 10}, 0, "hud");
    // Its pivot is inside the view, its art is not: the pivot sits at the art's right end.
    SpriteRenderer* pivoted = sprite("pivoted_out", {95.5f, 0}, {2, 1});
    pivoted->setPivot({1.5f, 0.5f});

    EXPECT_EQ(drawn(),
              (std::vector<std::string>{"inside", "straddling_left_edge", "turned_bar", "hud_icon"}));
    EXPECT_EQ(engine.renderStats().submitted, 9u);
    EXPECT_EQ(engine.renderStats().culled, 5u);
    EXPECT_EQ(engine.backend().spritesDrawn(), 4u);
}

TEST_F(CullFixture, SpritesAtNoNumberAreCulledAndLeaveTheOrderAlone) {
    // Walked from front to back, with a NaN every few sprites: compared as they are, NaNs make
    // the order inconsistent, and the sort returns anything (or worse).
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "s" + std::to_string(i);
        const float y = i % 7 == 3 ? std::numeric_limits<float>::quiet_NaN() : -4.0f + 0.2f * i;
        SpriteRenderer* r = sprite("s", {100, y}, {1, 1}, 0, "objects");
        r->gameObject().setName(name);
        if (i % 7 != 3) expected.insert(expected.begin(), name);
    }
    EXPECT_EQ(drawn(), expected);
}

TEST_F(CullFixture, WorldBoundsFollowRotationScaleAndPivot) {
    SpriteRenderer* r = sprite("s", {2, 3}, {4, 2});
    r->setPivot({0, 0});
    r->gameObject().setLocalScale({-1, 2, 1});
    const WorldRect b = r->worldBounds();
    EXPECT_FLOAT_EQ(b.minX, -2);
    EXPECT_FLOAT_EQ(b.maxX, 2);
    EXPECT_FLOAT_EQ(b.minY, 3);
    EXPECT_FLOAT_EQ(b.maxY, 7);
    r->gameObject().setLocalScale({1, 1, 1});
    r->gameObject().setLocalRotation(90);
    const WorldRect t = r->worldBounds();
    EXPECT_NEAR(t.minX, 0, 1e-5);
    EXPECT_NEAR(t.maxX, 2, 1e-5);
    EXPECT_NEAR(t.minY, 3, 1e-5);
    EXPECT_NEAR(t.maxY, 7, 1e-5);
}

TEST_F(EngineFixture, RunsOfOneTextureAreOneSubmission) {
    // Pages of 32 pixels hold one 28-pixel sprite each, so every sprite has its own texture.
    SpriteAtlas small(32);
    const Sprite& a = small.load("Sprites/demo_crate", 28, 28);
    const Sprite& b = small.load("Sprites/demo_gem", 28, 28);
    ASSERT_NE(a.page, b.page);
    const Sprite& big = engine.sprites().load("Sprites/demo_gear", 28, 28);
    const Sprite& big2 = engine.sprites().load("Sprites/demo_leaf", 28, 28);
    ASSERT_EQ(big.page, big2.page);
    const Sprite* sequence[] = {&a, &a, &a, &b, &big, &big2, &big, &a};
    int i = 0;
    for (const Sprite* s : sequence) {
        auto* r = scene.create("s")->addComponent<SpriteRenderer>(s);
        r->setSortingLayer("ground");
        r->setSortingOrder(i++);
    }
    engine.render();
    EXPECT_EQ(engine.renderStats().drawn, 8u);
    EXPECT_EQ(engine.renderStats().batches, 4u);
    EXPECT_EQ(engine.renderStats().textureSwitches, 4u);
    frame();  // the next frame starts counting afresh: its first batch is a switch again
    EXPECT_EQ(engine.backend().textureSwitches(), 8u);
}

// Each pass sorts from the order the last one drew in: moves between passes, a few or all at
// once, come out in the new order, and quads of one key keep the order they were handed in.
TEST_F(EngineFixture, EveryPassSortsAfreshWhatMovedSinceTheLast) {
    const Sprite& art = engine.sprites().load("Sprites/demo_crate", 8, 8);
    constexpr int kCount = 40;
    std::vector<GameObject*> objects;
    for (int i = 0; i < kCount; ++i) {
        GameObject* o = scene.create("s" + std::to_string(i));
        o->addComponent<SpriteRenderer>(&art, Vec2{4, 4});
        objects.push_back(o);
    }
    // y of each object, as a permutation of 0..kCount-1; higher y is drawn first.
    auto drawnAfter = [&](const std::vector<int>& ys) {
        for (int i = 0; i < kCount; ++i) objects[i]->setPosition({0, static_cast<float>(ys[i]), 0});
        engine.renderQueue().recordOrder = true;
        frame();
        std::vector<int> drawn;
        for (const Drawable* d : engine.renderQueue().lastOrder())
            drawn.push_back(ys[std::stoi(d->gameObject().name().substr(1))]);
        return drawn;
    };
    std::vector<int> descending(kCount);
    for (int i = 0; i < kCount; ++i) descending[i] = kCount - 1 - i;
    std::vector<int> ys(kCount);
    for (int i = 0; i < kCount; ++i) ys[i] = (i * 7) % kCount;  // 7 is prime to 40
    EXPECT_EQ(drawnAfter(ys), descending) << "first pass";
    std::swap(ys[3], ys[30]);
    EXPECT_EQ(drawnAfter(ys), descending) << "two swapped";
    for (int i = 0; i < kCount; ++i) ys[i] = kCount - 1 - ys[i];
    EXPECT_EQ(drawnAfter(ys), descending) << "all turned round";

    // The quads of one key: the order they came in, wherever the sort moves them.
    RenderQueue& queue = engine.renderQueue();
    const SpriteRenderer& owner = *objects[0]->getComponent<SpriteRenderer>();
    for (int pass = 0; pass < 2; ++pass) {
        const SortKey key = queue.keyFor(owner, sorting::kObjects, 0);
        for (int i = 0; i < kCount; ++i) {
            const float x = static_cast<float>(i);
            queue.submit(owner, *art.page, art.rect, Affine2{}, {x, 0}, {x + 1, 1}, Color{}, key);
        }
        queue.flush(engine.backend(), engine.mapCamera(), engine.uiCamera());
        ASSERT_EQ(queue.lastQuads().size(), static_cast<size_t>(kCount));
        for (int i = 1; i < kCount; ++i)
            EXPECT_LT(queue.lastQuads()[i - 1].corners[0].position.x,
                      queue.lastQuads()[i].corners[0].position.x)
                << "pass " << pass << ", quad " << i;
    }
}

}  // namespace
}  // namespace vh
