/*
 * Checks that point and circle queries on a physics world find exactly the colliders that shape,
 * transform, layer and active state allow. The tests put colliders on scene objects and then ask
 * the world through a layer mask, comparing the answer with a known result or with a test of every
 * collider in turn. When several colliders overlap a point, the order in which they were added
 * decides which one is returned. An object moved after its collider was made is followed by
 * syncTransforms() or a whole frame before the next query, while added, removed, resized or
 * relayered colliders are queried straight away.
 */
#include "engine/physics_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine_fixture.h"

namespace vh {
namespace {

using test::EngineFixture;

// The base is constructed before the world and destroyed after it, so the world has a scene for
// its whole life. A test that needs colliders older than the world has to use WorldlessFixture
// instead.
struct PhysicsFixture : EngineFixture {
    PhysicsWorld world{scene};

    // The object has no parent, so the local position given here is also its world position.
    GameObject* object(const char* name, Vec3 position = {}, const char* layer = "map") {
        GameObject* o = scene.create(name);
        o->setLocalPosition(position);
        o->setLayer(layer);
        return o;
    }
};

// --- shapes under transforms

struct Placement {
    // Not only a label for failures: the shape test compares this name to decide whether to build
    // the parent, so it must stay distinct.
    const char* name;
    float rotation;
    Vec2 scale;
};

// The probe is in world coordinates, while the shape's own points are local to an object at (10,
// 0).
struct ShapeCase {
    const char* shape;
    Placement placement;
    Vec2 probe;
    bool hit;
};

// Every shape sits on an object at (10, 0). A parent placement of "parent90+mirror" puts the
// object under a parent at (10, 0) turned 90 degrees, the object itself mirrored in x.
Collider* makeShape(GameObject* o, const std::string& shape) {
    // The offset puts the box at local x 0..2, y -0.5..0.5, with the object at the middle of its
    // left side. Being off centre, it lands somewhere else under each turn or mirror, which a
    // centred box would not.
    if (shape == "box") return o->addComponent<BoxCollider>(Vec2{2, 1}, Vec2{1, 0});
    if (shape == "circle") return o->addComponent<CircleCollider>(0.5f, Vec2{1, 0});
    if (shape == "triangle") {
        // The right angle sits at the object and the legs differ in length, so a turn and a mirror
        // cannot be mistaken for each other.
        return o->addComponent<PolygonCollider>(std::vector<Vec2>{{0, 0}, {2, 0}, {0, 1}});
    }
    if (shape == "notched") {  // a U open at the top: the notch is x 1..2, y 1..2
        return o->addComponent<PolygonCollider>(
            std::vector<Vec2>{{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    }
    // Both edge shapes share this path, along x and then up. With a radius of 0.1 a point 0.05 off
    // the path is a hit; without one, even 0.01 off is a miss.
    auto* edge = o->addComponent<EdgeCollider>(std::vector<Vec2>{{0, 0}, {2, 0}, {2, 2}});
    if (shape == "edge") edge->setEdgeRadius(0.1f);
    return edge;  // "line": no thickness
}

const Placement kPlain{"plain", 0, {1, 1}};
const Placement kTurned90{"turned 90", 90, {1, 1}};
const Placement kTurned45{"turned 45", 45, {1, 1}};
const Placement kMirrored{"mirrored", 0, {-1, 1}};
const Placement kStretched{"stretched y3", 0, {1, 3}};
// The rotation is 0 because the 90 degrees belong to the parent. Local (0.5, 0.25) is mirrored to
// (-0.5, 0.25), turned to (-0.25, -0.5) and moved to (9.75, -0.5), which is the probe expected to
// hit. Applying the turn before the mirror would put it at (10.25, 0.5) instead.
const Placement kParentTurnedMirrored{"parent90+mirror", 0, {-1, 1}};

// Most placements come with a probe that hits and one that misses, the miss often being where the
// shape would lie if the transform were ignored. For the box turned 45 degrees, (11.06, 1.06) is
// 1.5 along its turned axis and inside, while (11.5, 0) turns back to local (1.06, -1.06), beyond
// the half height of 0.5.
TEST_F(PhysicsFixture, EachShapeHitsWhereItsTransformPutsIt) {
    const ShapeCase cases[] = {
        {"box", kPlain, {11.5f, 0}, true},
        {"box", kPlain, {9.5f, 0}, false},
        {"box", kTurned90, {10, 1.5f}, true},
        {"box", kTurned90, {11.5f, 0}, false},
        {"box", kTurned45, {11.06f, 1.06f}, true},
        {"box", kTurned45, {11.5f, 0}, false},
        {"box", kMirrored, {8.5f, 0}, true},
        {"box", kMirrored, {11.5f, 0}, false},
        {"box", kPlain, {12, 0.5f}, true},  // a corner is inside
        {"circle", kPlain, {11.4f, 0}, true},
        {"circle", kPlain, {10.4f, 0}, false},
        {"circle", kTurned90, {10, 1.4f}, true},
        {"circle", kTurned90, {11, 0}, false},
        {"circle", kMirrored, {9, 0.4f}, true},
        {"circle", kMirrored, {11, 0}, false},
        {"circle", kStretched, {12.4f, 0}, true},  // stays round: radius 0.5 x 3 every way
        {"circle", kStretched, {11, 1.6f}, false},
        {"triangle", kPlain, {10.5f, 0.25f}, true},
        {"triangle", kPlain, {11.5f, 0.5f}, false},
        {"triangle", kTurned90, {9.75f, 0.5f}, true},
        {"triangle", kTurned90, {10.5f, 0.25f}, false},
        {"triangle", kMirrored, {9.5f, 0.25f}, true},
        {"triangle", kMirrored, {10.5f, 0.25f}, false},
        {"triangle", kParentTurnedMirrored, {9.75f, -0.5f}, true},
        {"triangle", kParentTurnedMirrored, {9.75f, 0.5f}, false},
        {"notched", kPlain, {10.5f, 1.5f}, true},
        {"notched", kPlain, {11.5f, 1.5f}, false},
        {"notched", kMirrored, {8.5f, 1.5f}, false},
        {"notched", kMirrored, {9.5f, 1.5f}, true},
        {"edge", kPlain, {11, 0.05f}, true},
        {"edge", kPlain, {11, 0.5f}, false},
        {"edge", kTurned90, {10, 1}, true},
        {"edge", kTurned90, {11, 0.05f}, false},
        {"edge", kMirrored, {9, 0.05f}, true},
        {"edge", kMirrored, {11, 0.05f}, false},
        {"line", kPlain, {11, 0}, true},
        {"line", kPlain, {11, 0.01f}, false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + c.placement.name);
        GameObject* o;
        if (std::string(c.placement.name) == kParentTurnedMirrored.name) {
            GameObject* parent = object("parent", {10, 0, 0});
            parent->setLocalRotation(90);
            o = scene.create("shape", parent);
            o->setLayer("map");
        } else {
            o = object("shape", {10, 0, 0});
            o->setLocalRotation(c.placement.rotation);
        }
        // The scale goes on the object itself in both branches, so under a parent the mirror
        // applies before the parent's turn.
        o->setLocalScale({c.placement.scale.x, c.placement.scale.y, 1});
        Collider* collider = makeShape(o, c.shape);
        world.syncTransforms();
        // The collider is asked directly and then through the world, which tells a wrong shape
        // from a wrong lookup.
        EXPECT_EQ(collider->overlapsPoint(c.probe), c.hit);
        EXPECT_EQ(world.overlapPoint(c.probe, LayerMask::named({"map"})), c.hit ? collider : nullptr);
        // Destroying the parent takes the child with it. Every case has to start without
        // colliders, or a leftover one could answer the next probe.
        scene.destroyNow(o->parent() ? o->parent() : o);
    }
}

struct CircleCase {
    const char* shape;
    Placement placement;
    Vec2 centre;
    float radius;
    bool hit;
};

// Radii come in pairs just below and just above the gap to the shape. The mirrored circle is
// centred on (9, 0) with radius 0.5, so a centre 0.7 above it leaves a gap of 0.2: 0.15 misses and
// 0.25 hits. In the notch the walls are 0.5 away and the floor 0.6. The turned edge runs along x
// 10, 0.5 from the centre less its own radius of 0.1, so the limit is 0.4.
TEST_F(PhysicsFixture, CircleOverlapTouchesEdgesCornersAndInsides) {
    const CircleCase cases[] = {
        {"box", kPlain, {11, 0.6f}, 0.05f, false},  // box top at y 0.5
        {"box", kPlain, {11, 0.6f}, 0.15f, true},
        {"box", kTurned45, {10, 0}, 0.01f, true},     // on the turned box's near edge
        {"box", kTurned45, {11.5f, 0}, 0.5f, false},  // 0.56 from the turned box
        {"box", kTurned45, {11.5f, 0}, 0.6f, true},
        {"box", kPlain, {11, 0}, 0.05f, true},  // wholly inside
        {"box", kPlain, {11, 0}, 50, true},     // wholly around
        {"circle", kMirrored, {9, 0.7f}, 0.15f, false},
        {"circle", kMirrored, {9, 0.7f}, 0.25f, true},
        {"notched", kPlain, {11.5f, 1.6f}, 0.4f, false},  // in the notch, clear of its walls
        {"notched", kPlain, {11.5f, 1.6f}, 0.55f, true},
        {"edge", kTurned90, {9.5f, 1}, 0.35f, false},
        {"edge", kTurned90, {9.5f, 1}, 0.45f, true},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + c.placement.name + " r " + std::to_string(c.radius));
        GameObject* o = object("shape", {10, 0, 0});
        o->setLocalRotation(c.placement.rotation);
        o->setLocalScale({c.placement.scale.x, c.placement.scale.y, 1});
        makeShape(o, c.shape);
        world.syncTransforms();
        EXPECT_EQ(world.overlapCircle(c.centre, c.radius, LayerMask::named({"map"})), c.hit);
        scene.destroyNow(o);
    }
}

// --- membership, layers and order

TEST_F(PhysicsFixture, InactiveDisabledAndDestroyedCollidersAreNeverHit) {
    const LayerMask map = LayerMask::named({"map"});
    GameObject* parent = object("parent");
    GameObject* o = scene.create("o", parent);
    o->setLayer("map");
    auto* box = o->addComponent<BoxCollider>(Vec2{2, 2});
    ASSERT_EQ(world.overlapPoint({0, 0}, map), box);

    // The parent is switched off, not the collider's own object, so the query has to respect the
    // state of the whole chain above it.
    parent->setActive(false);
    EXPECT_EQ(world.overlapPoint({0, 0}, map), nullptr);
    EXPECT_FALSE(world.overlapCircle({0, 0}, 1, map));
    parent->setActive(true);
    EXPECT_EQ(world.overlapPoint({0, 0}, map), box);

    box->setEnabled(false);
    EXPECT_EQ(world.overlapPoint({0, 0}, map), nullptr);
    box->setEnabled(true);
    EXPECT_EQ(world.overlapPoint({0, 0}, map), box);

    o->removeComponent(box);
    EXPECT_EQ(world.overlapPoint({0, 0}, map), nullptr);
    // A fresh collider goes on before the destruction, so that destroying the object has something
    // to take out of the world.
    o->addComponent<CircleCollider>(1.0f);
    scene.destroy(o);  // at the end of the frame
    frame();
    EXPECT_EQ(world.overlapPoint({0, 0}, map), nullptr);
    EXPECT_EQ(world.colliderCount(), 0u);
}

TEST_F(PhysicsFixture, MasksPickLayersAndTheEarliestOverlappingColliderWins) {
    auto* ground = object("ground", {}, "map")->addComponent<BoxCollider>(Vec2{10, 10});
    auto* npc = object("npc", {}, "npc")->addComponent<CircleCollider>(1.0f);
    // Centred 0.5 to the right with radius 1, it still covers the origin, so all three colliders
    // compete there.
    auto* npc2 = object("npc2", {0.5f, 0, 0}, "npc")->addComponent<CircleCollider>(1.0f);

    EXPECT_EQ(world.overlapPoint({0, 0}, LayerMask::named({"npc"})), npc);
    EXPECT_EQ(world.overlapPoint({0, 0}, LayerMask::named({"map"})), ground);
    // The mask lists npc first, yet ground wins: the order of names in a mask carries no weight,
    // only the order of the colliders.
    EXPECT_EQ(world.overlapPoint({0, 0}, LayerMask::named({"npc", "map"})), ground);
    EXPECT_EQ(world.overlapPoint({0, 0}, LayerMask::named({"train"})), nullptr);
    EXPECT_EQ(world.overlapPointAll({0, 0}, LayerMask::everything()),
              (std::vector<Collider*>{ground, npc, npc2}));

    // A layer changed after the grid was built counts at once.
    npc->gameObject().setLayer("train");
    EXPECT_EQ(world.overlapPoint({0, 0}, LayerMask::named({"npc"})), npc2);
    EXPECT_EQ(world.overlapPoint({0, 0}, LayerMask::named({"train"})), npc);
    // Reshaping keeps a collider's place in the order.
    npc->setRadius(2);
    // The point is 1.8 from the centre, outside the old radius of 1 and inside the new one of 2,
    // so the hit also shows that a resize is seen without a frame in between.
    EXPECT_EQ(world.overlapPoint({1.8f, 0}, LayerMask::named({"npc", "train"})), npc);
}

TEST_F(PhysicsFixture, CollidersFollowTheirObjectFromFrameToFrame) {
    const LayerMask train = LayerMask::named({"train"});
    GameObject* wagon = object("wagon", {0, 0, 0}, "train");
    auto* box = wagon->addComponent<BoxCollider>(Vec2{1, 1});
    ASSERT_EQ(world.overlapPoint({0, 0}, train), box);

    for (int step = 1; step <= 5; ++step) {
        // Each step of 3 is longer than the box is wide, so the old and new places do not overlap
        // and an entry left behind would show up at the previous position.
        wagon->setPosition({step * 3.0f, 0, 0});
        frame();
        EXPECT_EQ(world.overlapPoint({step * 3.0f, 0}, train), box) << step;
        EXPECT_EQ(world.overlapPoint({(step - 1) * 3.0f, 0}, train), nullptr) << step;
    }
    // Within one frame the grid is brought up to date on request.
    wagon->setPosition({40, 0, 0});
    world.syncTransforms();
    EXPECT_EQ(world.overlapPoint({40, 0}, train), box);
}

using WorldlessFixture = EngineFixture;

TEST_F(WorldlessFixture, CollidersMadeBeforeTheWorldAreTakenIn) {
    GameObject* o = scene.create("early");
    o->setLayer("map");
    o->setLocalPosition({100, 100, 0});
    auto* before = o->addComponent<BoxCollider>(Vec2{1, 1});
    // An inactive object's collider is not counted, which is why the world reports one collider
    // and not two.
    scene.create("off")->addComponent<BoxCollider>(Vec2{1, 1})->gameObject().setActive(false);
    {
        // The inner block ends the world's life before the scene is asked for it again. While it
        // lives, of() finds it by its scene; afterwards it must return null and not a dangling
        // pointer.
        PhysicsWorld world(scene);
        EXPECT_EQ(PhysicsWorld::of(scene), &world);
        EXPECT_EQ(world.colliderCount(), 1u);
        EXPECT_EQ(world.overlapPoint({100, 100}, LayerMask::named({"map"})), before);
    }
    EXPECT_EQ(PhysicsWorld::of(scene), nullptr);
    // There is no result to compare: switching a collider that once belonged to a world must
    // simply work after that world is gone.
    o->setActive(false);  // leaves no world behind to tell
    o->setActive(true);
}

// The grid must find exactly what testing every collider finds: large, small, added this frame,
// reshaped, on several layers.
TEST_F(PhysicsFixture, GridAnswersMatchTestingEveryCollider) {
    // A fixed seed gives the same layout on each run with the same standard library, so a mismatch
    // can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-60, 60), size(0.2f, 6), angle(0, 360);
    const char* layers[] = {"map", "npc", "building"};
    // Kept in creation order, because the expected lists are compared element by element with the
    // world's ordered answer.
    std::vector<Collider*> all;
    // Layer, shape and mirroring repeat every 3, 4 and 7 objects. These periods share no factor,
    // so the first 84 objects already contain every combination.
    auto spawn = [&](int i) {
        GameObject* o = object("c", {pos(rng), pos(rng), 0}, layers[i % 3]);
        o->setLocalRotation(angle(rng));
        if (i % 7 == 0) o->setLocalScale({-1, 1, 1});
        switch (i % 4) {
            case 0:
                all.push_back(o->addComponent<BoxCollider>(Vec2{size(rng), size(rng)}));
                break;
            case 1:
                all.push_back(o->addComponent<CircleCollider>(size(rng) / 2));
                break;
            case 2:
                all.push_back(o->addComponent<PolygonCollider>(
                    std::vector<Vec2>{{0, 0}, {size(rng), 0}, {0, size(rng)}}));
                break;
            default: {
                auto* e = o->addComponent<EdgeCollider>(std::vector<Vec2>{{0, 0}, {size(rng), size(rng)}});
                e->setEdgeRadius(0.5f);
                all.push_back(e);
            }
        }
    };
    for (int i = 0; i < 400; ++i) spawn(i);
    // Reaching 150 each way, it covers every probe, which stays within 66. It was added after 400
    // others, so a smaller map collider at the same point must still come before it.
    all.push_back(object("field", {}, "map")->addComponent<BoxCollider>(Vec2{300, 300}));
    const LayerMask masks[] = {LayerMask::named({"map"}), LayerMask::named({"npc", "building"})};

    // A failed ASSERT leaves only this lambda, so the later rounds still run and report under
    // their own label.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int q = 0; q < 300; ++q) {
            // Probes reach a tenth beyond the area where centres are placed, which includes
            // sparsely filled ground at the border.
            const Vec2 p{pos(rng) * 1.1f, pos(rng) * 1.1f};
            const float r = size(rng) / 3;
            for (LayerMask m : masks) {
                std::vector<Collider*> expected;
                bool circle = false;
                for (Collider* c : all) {
                    // The reference answer must apply the same conditions as the world: alive,
                    // active, enabled and on a layer of the mask.
                    if (!c->alive() || !c->isActiveAndEnabled() || !m.contains(c->gameObject().layer()))
                        continue;
                    if (c->overlapsPoint(p)) expected.push_back(c);
                    circle = circle || c->overlapsCircle(p, r);
                }
                ASSERT_EQ(world.overlapPointAll(p, m), expected);
                ASSERT_EQ(world.overlapPoint(p, m), expected.empty() ? nullptr : expected.front());
                ASSERT_EQ(world.overlapCircle(p, r, m), circle);
            }
        }
    };
    check("built");
    for (int i = 400; i < 430; ++i) spawn(i);  // added after the grid was built
    for (int i = 0; i < 40; ++i) {
        // Boxes are the objects whose number divides by 4, so ten of the first forty are reshaped;
        // the cast gives null for the others. Objects 0 and 20 are both reshaped and switched off.
        if (auto* box = dynamic_cast<BoxCollider*>(all[static_cast<size_t>(i)])) box->setSize({8, 1});
        if (i % 5 == 0) all[static_cast<size_t>(i)]->gameObject().setActive(false);
    }
    // No frame or sync comes first, so the queries themselves have to account for the additions
    // and changes.
    check("changed within the frame");
    frame();
    check("next frame");
}

TEST_F(PhysicsFixture, FarOffAndLongCollidersAreFound) {
    const LayerMask map = LayerMask::named({"map"});
    // Neighbouring floats near 1e15 are about 67 million apart, so the radius is made far larger
    // than that to give a meaningful circle.
    auto* far = object("far", {1e15f, -1e15f, 0})->addComponent<CircleCollider>(1e10f);
    // The rail covers y 2.5 to 3.5 over a length of 10000, passing above the hut, whose top is at
    // 0.5. The small box must still be found beside something so long.
    auto* rail = object("rail")->addComponent<EdgeCollider>(std::vector<Vec2>{{-5000, 3}, {5000, 3}});
    rail->setEdgeRadius(0.5f);
    auto* hut = object("hut", {2, 0, 0})->addComponent<BoxCollider>(Vec2{1, 1});
    EXPECT_EQ(world.overlapPoint({1e15f, -1e15f}, map), far);
    EXPECT_EQ(world.overlapPoint({4000, 3.2f}, map), rail);
    EXPECT_EQ(world.overlapPoint({2, 0}, map), hut);
    // These coordinates are close to the largest float, about 3.4e38, and squaring them overflows
    // to infinity. The answer must still be a plain miss.
    EXPECT_EQ(world.overlapPoint({3e38f, -3e38f}, map), nullptr);
    EXPECT_FALSE(world.overlapCircle({-3e38f, 3e38f}, 1, map));
}

TEST(LayerMaskTest, NamesMapToStableBits) {
    // Looking a name up again must return the same index, as masks built at different times are
    // compared and combined by it.
    const int map = LayerMask::layerIndex("map");
    EXPECT_EQ(LayerMask::layerIndex("map"), map);
    EXPECT_EQ(LayerMask::layerIndex("Default"), 0);
    EXPECT_EQ(LayerMask::layerName(map), "map");
    const LayerMask both = LayerMask::named({"map", "npc"});
    EXPECT_TRUE(both.contains("map"));
    EXPECT_TRUE(both.contains("npc"));
    EXPECT_FALSE(both.contains("Map"));  // names are exact
    // A default mask is empty and matches no layer, unlike everything().
    EXPECT_FALSE(LayerMask().contains("map"));
    EXPECT_EQ(both, LayerMask::named({"map"}) | LayerMask::named({"npc"}));
}

}  // namespace
}  // namespace vh
