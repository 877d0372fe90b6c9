// Hierarchy, transforms and lookups of scene objects.
#include <gtest/gtest.h>

#include "engine/clip_controller.h"
#include "engine/sorting.h"
#include "engine_fixture.h"
#include "platform/log.h"

namespace vh {
namespace {

using test::EngineFixture;

// Builds small object trees in the fixture's scene, changes them through the public setters, then
// checks what the objects report. Placement checks compare with values worked out by hand or with
// a product of local matrices, so a wrong cached world value cannot confirm itself. The
// reparenting cases form a table run through two tests, one keeping the world placement and one
// keeping the local one. The remaining tests cover refused moves, name lookup, sibling order,
// cached world matrices and component searches up and down the tree.
constexpr float kEps = 1e-3f;

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}

// Elements are compared rather than angle and scale, because one matrix can have several such
// readings: scale (-1, 1) with no turn equals scale (1, -1) with a half turn.
void expectSameMatrix(const Affine2& m, const Affine2& n) {
    EXPECT_NEAR(m.a, n.a, kEps);
    EXPECT_NEAR(m.b, n.b, kEps);
    EXPECT_NEAR(m.c, n.c, kEps);
    EXPECT_NEAR(m.d, n.d, kEps);
    EXPECT_NEAR(m.tx, n.tx, kEps);
    EXPECT_NEAR(m.ty, n.ty, kEps);
}

// The defaults let a case give only what matters: a lone position means no turn and unit scale.
// Rotation is in degrees, counter-clockwise with y up, so 90 takes (10, 0) to (0, 10).
struct Placement {
    Vec3 position;
    float rotation = 0;
    Vec3 scale{1, 1, 1};
};

struct ReparentCase {
    // Ends up in the generated test name, so it must be unique in the table and made of plain
    // letters and digits.
    const char* name;
    Placement parent;         // local placement of the new parent, at the root
    Placement child;          // local placement of the child, at the root before the move
    Placement expectedLocal;  // the child's local placement after a move that keeps the world one
};

class ReparentTest : public EngineFixture, public ::testing::WithParamInterface<ReparentCase> {};

// The values are set after the object is attached, so they are local to the given parent; with no
// parent they are world values too.
GameObject* place(Scene& scene, const char* name, const Placement& p, GameObject* parent = nullptr) {
    GameObject* o = scene.create(name, parent);
    o->setLocalPosition(p.position);
    o->setLocalRotation(p.rotation);
    o->setLocalScale(p.scale);
    return o;
}

TEST_P(ReparentTest, KeepingWorldPlacementRecomputesTheLocalOne) {
    const ReparentCase& c = GetParam();
    GameObject* parent = place(scene, "parent", c.parent);
    GameObject* child = place(scene, "child", c.child);
    // Held by value, so the snapshot cannot change when the child's matrix is worked out again
    // after the move.
    const Affine2 before = child->worldMatrix();
    const Vec3 worldBefore = child->position();

    child->setParent(parent, true);

    EXPECT_EQ(child->parent(), parent);
    expectSameMatrix(child->worldMatrix(), before);
    expectNear(child->position(), worldBefore);
    // In the translated case this is (10, 20) - (100, 50) = (-90, -30); in the depth case z is 3 -
    // (-5) = 8.
    expectNear(child->localPosition(), c.expectedLocal.position);
    EXPECT_NEAR(child->localRotation(), c.expectedLocal.rotation, kEps);
    expectNear(child->localScale(), c.expectedLocal.scale);

    // And back to the root: the original placement returns.
    child->setParent(nullptr, true);
    expectNear(child->localPosition(), c.child.position);
    EXPECT_NEAR(child->localRotation(), c.child.rotation, kEps);
    expectNear(child->localScale(), c.child.scale);
}

TEST_P(ReparentTest, KeepingLocalPlacementMovesTheObjectWithItsParent) {
    const ReparentCase& c = GetParam();
    GameObject* parent = place(scene, "parent", c.parent);
    GameObject* child = place(scene, "child", c.child);

    child->setParent(parent, false);

    expectNear(child->localPosition(), c.child.position);
    EXPECT_FLOAT_EQ(child->localRotation(), c.child.rotation);
    expectNear(child->localScale(), c.child.scale);
    // The parent's matrix stands on the left because a point goes through the child's local
    // placement first and the parent's second.
    expectSameMatrix(child->worldMatrix(), parent->worldMatrix() * child->localMatrix());
    // The matrix is two-dimensional and carries no depth, so z needs its own check: depths simply
    // add, as in -5 + 3 = -2.
    EXPECT_NEAR(child->position().z, c.parent.position.z + c.child.position.z, kEps);
}

// Every scale here has x and y of equal magnitude. An uneven scale combined with a turn could need
// shear, which a position, angle and scale cannot express, and the exact round trip would fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReparentTest,
    ::testing::Values(
        ReparentCase{"translated", {{100, 50, 0}}, {{10, 20, 0}}, {{-90, -30, 0}}},
        ReparentCase{"rotated", {{0, 0, 0}, 90}, {{0, 10, 0}}, {{10, 0, 0}, -90}},
        ReparentCase{"scaled", {{0, 0, 0}, 0, {2, 2, 1}}, {{10, 0, 0}}, {{5, 0, 0}, 0, {0.5f, 0.5f, 1}}},
        ReparentCase{"depth", {{0, 0, -5}}, {{1, 2, 3}}, {{1, 2, 8}}},
        // Under a mirroring parent the child comes out mirrored in x with the turn reversed.
        ReparentCase{
            "mirroredParent", {{0, 0, 0}, 0, {-1, 1, 1}}, {{10, 0, 0}, 30}, {{-10, 0, 0}, -30, {-1, 1, 1}}},
        // A mirrored child keeps its x mirroring rather than becoming a half turn.
        ReparentCase{"mirroredChild", {{5, 0, 0}}, {{10, 0, 0}, 0, {-1, 1, 1}}, {{5, 0, 0}, 0, {-1, 1, 1}}},
        ReparentCase{"turnedAndScaled",
                     {{3, 4, 0}, 45, {2, 2, 1}},
                     {{3, 4, 0}, 45, {2, 2, 1}},
                     {{0, 0, 0}, 0, {1, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineFixture, MovingAnObjectUnderItselfOrItsDescendantIsRefused) {
    LogCapture log;
    GameObject* a = scene.create("A");
    GameObject* b = scene.create("B", a);
    GameObject* c = scene.create("C", b);

    // C already hangs below A through B, so this move would close a loop and cut all three off
    // from the scene's top.
    a->setParent(c);
    a->setParent(a);

    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->parent(), b);
    // One error for each refused move, the one under C and the one under itself.
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.contains(LogLevel::Error, "cannot move A under C"));
}

TEST_F(EngineFixture, FindIsBreadthFirstAndIgnoresCase) {
    GameObject* root = scene.create("Root");
    GameObject* a = scene.create("A", root);
    GameObject* b = scene.create("B", root);
    GameObject* deep = scene.create("Target", scene.create("X", a));  // depth 3
    GameObject* shallow = scene.create("target", b);                  // depth 2, found first

    // Depth-first order would go through A and X and meet the deeper Target first.
    EXPECT_EQ(root->findDeep("TARGET"), shallow);
    EXPECT_EQ(a->findDeep("target"), deep);
    EXPECT_EQ(scene.find("tArGeT"), shallow);
    EXPECT_EQ(scene.find("root"), root);
    EXPECT_EQ(root->findDeep("Root"), nullptr);  // descendants only
    EXPECT_EQ(root->findDeep("Targe"), nullptr);

    // The removal takes effect at once, so the very next search has to fall through to the deeper
    // match.
    scene.destroyNow(shallow);
    EXPECT_EQ(scene.find("target"), deep);
}

TEST_F(EngineFixture, SiblingOrderCanBeChanged) {
    GameObject* p = scene.create("P");
    GameObject* a = scene.create("a", p);
    GameObject* b = scene.create("b", p);
    GameObject* c = scene.create("c", p);

    c->setAsFirstSibling();
    EXPECT_EQ(p->children(), (std::vector<GameObject*>{c, a, b}));
    c->setAsLastSibling();
    // The index counts places after the object is taken out: a, b, c without a is b, c, and
    // inserting at 1 gives b, a, c.
    a->setSiblingIndex(1);
    EXPECT_EQ(p->children(), (std::vector<GameObject*>{b, a, c}));
    EXPECT_EQ(c->siblingIndex(), 2);
    // An index past the end is clamped to the last place.
    a->setSiblingIndex(99);
    EXPECT_EQ(p->children().back(), a);
}

TEST_F(EngineFixture, WorldPositionAndRotationCanBeSetThroughParents) {
    GameObject* p = scene.create("P");
    p->setLocalPosition({10, 0, 1});
    p->setLocalRotation(90);
    p->setLocalScale({-2, 2, 1});
    GameObject* c = scene.create("C", p);

    // The parent's placement is undone in reverse: (0, 4) - (10, 0) = (-10, 4), turned back by 90
    // is (4, 10), divided by (-2, 2) is (-2, 5). Depth becomes 3 - 1 = 2.
    c->setPosition({0, 4, 3});
    // The mirroring parent reverses the child's turn, so the local angle has to be 90 - 30 = 60.
    // Plain subtraction of the parent's angle would give -60 and a world angle of 150.
    c->setRotation(30);

    expectNear(c->position(), {0, 4, 3});
    EXPECT_NEAR(c->rotation(), 30, kEps);
    expectNear(c->inverseTransformPoint(c->transformPoint({1, 2, 0})), {1, 2, 0});
    expectNear(p->transformPoint(c->localPosition()), {0, 4, 3});
    EXPECT_LT(c->lossyScale().x, 0);  // mirrored by the parent
}

// World matrices are kept between reads: whatever moves an object, or any object above it,
// must show in the next read of every object below.
TEST_F(EngineFixture, AWorldMatrixFollowsEveryChangeAboveIt) {
    struct Change {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing and work only
        // on the objects passed in.
        void (*apply)(GameObject& root, GameObject& mid, GameObject& other);
    };
    const Change changes[] = {
        {"root moved",
         [](GameObject& r, GameObject&, GameObject&) {
             r.setLocalPosition({7, -3, 0});
         }},
        {"root turned", [](GameObject& r, GameObject&, GameObject&) { r.setLocalRotation(33); }},
        {"root scaled",
         [](GameObject& r, GameObject&, GameObject&) {
             r.setLocalScale({-2, 3, 1});
         }},
        {"middle placed in the world",
         [](GameObject&, GameObject& m, GameObject&) {
             m.setPosition({1, 2, 0});
         }},
        {"middle turned in the world", [](GameObject&, GameObject& m, GameObject&) { m.setRotation(-70); }},
        {"middle moved, keeping its local placement",
         [](GameObject&, GameObject& m, GameObject& o) { m.setParent(&o, false); }},
        {"middle moved to the scene's top",
         [](GameObject&, GameObject& m, GameObject&) { m.setParent(nullptr, false); }},
        {"other parent moved after the middle went under it",
         [](GameObject&, GameObject& m, GameObject& o) {
             m.setParent(&o, false);
             (void)m.children().front()->worldMatrix();
             // The read just before refreshes the leaf's matrix under its new parent. Without it
             // the leaf could still be marked stale from the reparenting, and this move would not
             // be tested by itself.
             o.setLocalPosition({-40, 9, 0});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // The uneven scale above a turned middle object shears the leaf's world matrix, which is
        // why the check below compares matrices and not angles or scales.
        GameObject* root = place(scene, "root", {{5, 6, 0}, 10, {1, 2, 1}});
        GameObject* mid = place(scene, "mid", {{1, 1, 0}, 20}, root);
        GameObject* leaf = place(scene, "leaf", {{3, 0, 0}, 0, {2, 2, 1}}, mid);
        GameObject* other = place(scene, "other", {{100, 0, 0}, 90});
        (void)leaf->worldMatrix();  // read once, so that a stale copy would be kept
        (void)other->worldMatrix();

        change.apply(*root, *mid, *other);

        // Rebuilt from local matrices alone, multiplying each ancestor on the left up to the top,
        // so no kept world matrix takes part.
        Affine2 fresh = leaf->localMatrix();
        for (const GameObject* o = leaf->parent(); o; o = o->parent()) fresh = o->localMatrix() * fresh;
        expectSameMatrix(leaf->worldMatrix(), fresh);
        const Vec2 at = fresh.apply({0, 0});
        EXPECT_NEAR(leaf->position().x, at.x, kEps);
        EXPECT_NEAR(leaf->position().y, at.y, kEps);
    }
}

TEST_F(EngineFixture, ComponentsAreFoundOnTheObjectItsChildrenAndItsParents) {
    struct Marker : Component {};
    struct Other : Component {};
    GameObject* top = scene.create("top");
    GameObject* mid = scene.create("mid", top);
    GameObject* low = scene.create("low", mid);
    Marker* onMid = mid->addComponent<Marker>();
    Other* onLow = low->addComponent<Other>();

    EXPECT_EQ(top->getComponent<Marker>(), nullptr);
    // The search down finds a component on a descendant, while the plain lookup above looks at the
    // object alone.
    EXPECT_EQ(top->getComponentInChildren<Marker>(), onMid);
    EXPECT_EQ(low->getComponentInParent<Marker>(), onMid);
    // The search up starts with the object itself, not with its parent.
    EXPECT_EQ(mid->getComponentInParent<Marker>(), onMid);
    EXPECT_EQ(top->getComponentInChildren<Other>(), onLow);
    EXPECT_EQ(onLow->gameObject().getComponentInParent<Other>(), onLow);

    // Inactive objects are skipped by the search down unless the caller passes true.
    low->setActive(false);
    EXPECT_EQ(top->getComponentInChildren<Other>(), nullptr);
    EXPECT_EQ(top->getComponentInChildren<Other>(true), onLow);

    mid->removeComponent(onMid);
    EXPECT_EQ(low->getComponentInParent<Marker>(), nullptr);
}

// Types looked up by kind are passed over on objects without one of that kind: what an object
// holds after removals, and a type that takes its kind from a base, must still be found.
TEST_F(EngineFixture, KindedComponentsAreFoundAfterRemovalsAndThroughTheirBases) {
    // Inherits the interface beside Component, so a lookup by PlacementHost has to find an object
    // through its second base.
    struct Host : Component, PlacementHost {
        DrawPlacement placementFor(const GameObject&) const override { return {}; }
    };
    GameObject* o = scene.create("o");
    SortGroup* first = o->addComponent<SortGroup>();
    SortGroup* second = o->addComponent<SortGroup>();
    Host* host = o->addComponent<Host>();
    EXPECT_EQ(o->getComponent<PlacementHost>(), host);
    EXPECT_EQ(scene.create("child", o)->getComponentInParent<PlacementHost>(), host);

    // Another SortGroup remains, so removing one must not mark the object as having none of that
    // kind.
    o->removeComponent(first);
    EXPECT_EQ(o->getComponent<SortGroup>(), second);
    EXPECT_EQ(o->getComponent<PlacementHost>(), host);
    o->removeComponent(second);
    EXPECT_EQ(o->getComponent<SortGroup>(), nullptr);
    EXPECT_EQ(o->getComponents<SortGroup>().size(), 0u);
    // Losing the last SortGroup must leave the record of the other kind intact.
    EXPECT_EQ(o->getComponent<PlacementHost>(), host);
}

}  // namespace
}  // namespace vh
