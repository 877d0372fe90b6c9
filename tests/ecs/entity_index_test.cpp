/*
 * Checks an index that files entities under a key read from one of their components and keeps the
 * sets current as components are added, replaced or removed and entities destroyed. The index
 * retains what it has filed and lets go when the entity leaves. It has to be created before its
 * group has members, which is why the fixture builds it right after the context.
 */
#include <gtest/gtest.h>

#include "test_model.h"

namespace vh::ecs::test {
namespace {

class PositionIndexTest : public ::testing::Test {
  protected:
    TestContext ctx;
    // Declared after the context because it is built from it; swapping the two members would use a
    // context not yet constructed.
    PositionIndex& index = addPositionIndex(ctx);
};

TEST_F(PositionIndexTest, UnseenKeyGivesAnEmptySetThatFollowsLaterChanges) {
    // Asking for an unknown key creates a lasting set, so a reference taken early shows entities
    // filed there later.
    const EntitySet<TestEntity>& cell = index.GetEntities({3, 4});
    EXPECT_TRUE(cell.empty());
    TestEntity& building = ctx.CreateEntity();
    building.AddPosition({3, 4}, 1);
    EXPECT_EQ(cell.entities(), std::vector<TestEntity*>{&building});
}

TEST_F(PositionIndexTest, ReplaceMovesTheEntityToItsNewKeyAndRemovalTakesItOut) {
    TestEntity& cell = ctx.CreateEntity();
    cell.AddPosition({1, 1}, 0);
    TestEntity& building = ctx.CreateEntity();
    building.AddPosition({1, 1}, 7);  // another station, same key
    EXPECT_EQ(index.GetEntities({1, 1}).size(), 2u);

    building.ReplacePosition({2, 1}, 7);
    EXPECT_EQ(index.GetEntities({1, 1}).entities(), std::vector<TestEntity*>{&cell});
    EXPECT_EQ(index.GetEntities({2, 1}).entities(), std::vector<TestEntity*>{&building});

    // The key is unchanged although the component is replaced, so the entity must be neither filed
    // twice nor lost.
    building.ReplacePosition({2, 1}, 8);  // same key, new instance
    EXPECT_EQ(index.GetEntities({2, 1}).size(), 1u);

    building.RemovePosition();
    EXPECT_TRUE(index.GetEntities({2, 1}).empty());
    cell.Destroy();
    EXPECT_TRUE(index.GetEntities({1, 1}).empty());
}

TEST_F(PositionIndexTest, FiledEntitiesAreRetainedByTheIndex) {
    TestEntity& e = ctx.CreateEntity();
    e.AddPosition({0, 0}, 0);
    EXPECT_TRUE(e.isRetainedBy(&index));
    // Moving to another key must end with the index still holding the entity.
    e.ReplacePosition({5, 5}, 0);
    EXPECT_TRUE(e.isRetainedBy(&index));
    e.Destroy();
    // Destroy takes the entity out of the index and ends that retain, so it can be reused at once.
    EXPECT_EQ(e.retainCount(), 0);
    EXPECT_EQ(ctx.reusableEntityCount(), 1u);
}

TEST_F(PositionIndexTest, RegistryByName) {
    EXPECT_EQ(&ctx.GetEntityIndex<PositionIndex>("Position"), &index);
    EXPECT_THROW(ctx.GetEntityIndex("Station"), EcsError);
    EXPECT_THROW(addPositionIndex(ctx), EcsError) << "a second index under one name";
    using NameIndex = EntityIndex<TestEntity, std::string>;
    EXPECT_THROW(ctx.GetEntityIndex<NameIndex>("Position"), EcsError) << "wrong key type";
}

TEST(EntityIndex, BuildingOverAGroupWithMembersFails) {
    TestContext ctx;
    // The position is added first, so the group already has a member when the index is built, and
    // building throws.
    ctx.CreateEntity().AddPosition({0, 0}, 0);
    EXPECT_THROW(addPositionIndex(ctx), EcsError);
}

TEST(EntityIndex, StringKeysCompareExactly) {
    TestContext ctx;
    using NameIndex = EntityIndex<TestEntity, std::string>;
    // Built straight from a group and a key function, without registering in the context. The cast
    // in that function relies on the group matching the name component alone.
    NameIndex index("Goal", ctx.GetGroup(matcherOf(L::Name)),
                    [](const IComponent& c) { return static_cast<const NameComponent&>(c).value; });
    ctx.CreateEntity().AddName("goal_a");
    ctx.CreateEntity().AddName("Goal_A");
    EXPECT_EQ(index.GetEntities("goal_a").size(), 1u);
    EXPECT_EQ(index.GetEntities("Goal_A").size(), 1u);
    EXPECT_TRUE(index.GetEntities("GOAL_A").empty());
}

}  // namespace
}  // namespace vh::ecs::test

namespace vh::ecs::test {
namespace {

TEST_F(PositionIndexTest, WalkingASetWhileChangingItIsDetectedInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the guard exists in debug builds only";
#else
    // Three entities share one cell; the differing last argument is not part of the key.
    for (int i = 0; i < 3; ++i) ctx.CreateEntity().AddPosition({0, 0}, i);
    const EntitySet<TestEntity>& cell = index.GetEntities({0, 0});
    auto destroyWhileWalking = [&] {
        // Destroying an entity removes it from the very set being walked, which the guard answers
        // with an exception.
        for (TestEntity* e : cell) e->Destroy();
    };
    EXPECT_THROW(destroyWhileWalking(), EcsError);
    // Walking a copy lets the set shrink without disturbing the loop. The enabled check skips
    // entities that the aborted walk has already destroyed.
    const std::vector<TestEntity*> copy = cell.entities();
    for (TestEntity* e : copy) {
        if (e->isEnabled()) e->Destroy();
    }
    EXPECT_TRUE(cell.empty());
#endif
}

}  // namespace
}  // namespace vh::ecs::test
