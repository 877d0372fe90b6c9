/*
 * Checks what keeps contexts and entities alive. A retired context is freed only after its last
 * outside holder lets go, and without raising change notifications. A scene link holds its entity,
 * so a destroyed one is not recycled until it is unlinked.
 */
#include <gtest/gtest.h>

#include "test_model.h"

namespace vh::ecs::test {
namespace {

// Counts every kind of change together but the end of a group apart, since freeing must raise only
// the latter.
struct CountingObserver : GroupObserver {
    int changes = 0;
    int groupsGone = 0;
    void onEntityAdded(Group&, Entity&, int, IComponent*) override { ++changes; }
    void onEntityRemoved(Group&, Entity&, int, IComponent*) override { ++changes; }
    void onEntityUpdated(Group&, Entity&, int, IComponent*, IComponent*) override { ++changes; }
    void onGroupDestroyed(Group&) override { ++groupsGone; }
};

struct CountingListener : IAnyMoneyListener {
    int calls = 0;
    void OnAnyMoney(TestEntity&, long long) override { ++calls; }
};

TEST(Lifetime, RetiredContextIsFreedOnlyWhenNothingHoldsItAndSilently) {
    Retired retired;
    CountingObserver observer;
    CountingListener listener;
    // Declared outside the block so that it is still there after the context has been freed.
    std::unique_ptr<Collector> outliving;
    {
        auto ctx = std::make_shared<TestContext>();
        addPositionIndex(*ctx);
        ctx->GetGroup(matcherOf(L::Money)).addObserver(&observer);
        outliving = ctx->CreateCollector(matcherOf(L::Money));
        for (int i = 0; i < 3; ++i) {
            TestEntity& e = ctx->CreateEntity();
            e.AddMoney(i);
            e.AddPosition({i, 0}, 0);
            e.AddAnyMoneyListener(&listener);
        }
        // This second holder is what makes the first attempt to free return 0.
        std::shared_ptr<TestContext> stillUsed = ctx;
        retired.retire(std::move(ctx));
        EXPECT_EQ(retired.freeUnreferenced(), 0u);
        EXPECT_EQ(retired.count(), 1u);
        // Forgets the changes made during setup, so only those raised by freeing would count.
        observer.changes = 0;
        stillUsed.reset();
        EXPECT_EQ(retired.freeUnreferenced(), 1u);
    }
    EXPECT_EQ(observer.changes, 0) << "freeing raises no change";
    EXPECT_EQ(observer.groupsGone, 1);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(outliving->count(), 0u) << "the collector forgot the freed entities";
    outliving.reset();  // deactivating after the context went is safe
}

// Each view adds a hold of its own. After viewA is unlinked viewB still keeps the entity, and
// UnlinkAll gives up that last link. Linking a view twice or unlinking an unknown one throws.
TEST(SceneLinks, LinkRetainsTheEntityUntilUnlinked) {
    TestContext ctx;
    SceneLinks links;
    int viewA = 0;
    int viewB = 0;
    TestEntity& e = ctx.CreateEntity();
    links.Link(&viewA, e);
    links.Link(&viewB, e);
    EXPECT_EQ(links.Find<TestEntity>(&viewA), &e);
    EXPECT_EQ(links.Find(&e), nullptr);
    EXPECT_THROW(links.Link(&viewA, ctx.CreateEntity()), EcsError);
    EXPECT_THROW(links.Unlink(&e), EcsError);

    e.Destroy();
    EXPECT_EQ(links.Find(&viewA), &e) << "still there, destroyed, not recycled";
    EXPECT_EQ(ctx.reusableEntityCount(), 0u);
    links.Unlink(&viewA);
    EXPECT_EQ(links.Find(&viewA), nullptr);
    links.UnlinkAll();
    EXPECT_EQ(links.count(), 0u);
    EXPECT_EQ(ctx.reusableEntityCount(), 1u);
}

}  // namespace
}  // namespace vh::ecs::test
