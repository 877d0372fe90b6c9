// Pools: oldest free item first, new items made on demand, the active flag of what is handed
// out, free items that went with their parent, and pools that ended while items were out.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene.h"
#include "platform/log.h"
#include "presentation/pools.h"
#include "view_fixture.h"

namespace vh::presentation {
namespace {

// Puts the pool classes through reuse, creation and teardown against real scene objects, then a
// pool of plain ints and the ring buffer on their own. The factories of the two scene fixtures
// raise made each time they run, so a test tells a reused item from a new one by that count as
// well as by pointer. Items travel from Get or GetActive to the test and back through Put.
// Destruction asked of the scene is finished by frame(), so checks made before and after that call
// see different states.
class Item : public Component {};

struct PoolMonoTest : test::ViewFixture {
    GameObject* parent = scene.create("pooled");
    int made = 0;
    // The factory uses made and parent, so both are declared above the pool and outlive it when
    // the fixture is torn down.
    PoolMono<Item> pool{[this] {
        ++made;
        return scene.create("item", parent)->addComponent<Item>();
    }};
};

TEST_F(PoolMonoTest, NewItemsComeDeactivatedFromGetAndActiveFromGetActive) {
    Item* plain = pool.Get();
    Item* shown = pool.GetActive();
    EXPECT_NE(plain, shown);
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(plain->gameObject().activeSelf());
    EXPECT_TRUE(shown->gameObject().activeSelf());
}

// Order is that of return, not of creation: b is put back before a, so b comes out first although
// a was made first. The count staying at 2 shows that both were reused.
TEST_F(PoolMonoTest, HandsOutTheOldestFreeItemFirst) {
    Item* a = pool.GetActive();
    Item* b = pool.GetActive();
    pool.Put(b);
    pool.Put(a);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(pool.getSize(), 2);

    Item* first = pool.Get();  // left as it is: still inactive
    EXPECT_EQ(first, b);
    EXPECT_FALSE(first->gameObject().activeSelf());
    Item* second = pool.GetActive();
    EXPECT_EQ(second, a);
    EXPECT_TRUE(second->gameObject().activeSelf());
    EXPECT_EQ(pool.getSize(), 0);
    EXPECT_EQ(made, 2);
}

// Three items are made and put back, then a and b are lost in different ways. Only c still counts
// as free, so the next GetActive gives c and the one after it has to make item number 4.
TEST_F(PoolMonoTest, NeverHandsOutAnItemDestroyedWhileFree) {
    Item* a = pool.GetActive();
    GameObject* other = scene.create("other");
    Item* b = pool.GetActive();
    // Moving b under other lets it be destroyed through its parent, without any destroy call on b
    // itself.
    b->gameObject().setParent(other);
    Item* c = pool.GetActive();
    pool.Put(a);
    pool.Put(b);
    pool.Put(c);
    scene.destroyNow(&a->gameObject());  // gone at once
    scene.destroy(other);                // b goes with its parent at the end of the frame
    // No frame has run yet, so b has to be left out of the count while its removal is still
    // pending.
    EXPECT_EQ(pool.getSize(), 1);
    EXPECT_EQ(pool.GetActive(), c);
    Item* fresh = pool.GetActive();
    EXPECT_EQ(made, 4);
    EXPECT_TRUE(fresh->alive());
}

TEST_F(PoolMonoTest, DestroyTakesTheFreeItemsAndLeavesThoseHandedOut) {
    Item* out = pool.GetActive();
    Item* free1 = pool.GetActive();
    pool.Put(free1);
    // A handle can still be asked about the item after it is gone, which the raw pointer free1
    // cannot.
    const Handle<Item> freeHandle = free1;
    pool.destroy();
    frame();
    EXPECT_TRUE(freeHandle.isNone());
    EXPECT_TRUE(out->alive());
    EXPECT_EQ(pool.getSize(), 0);
}

TEST_F(PoolMonoTest, AFactoryThatGivesNothingIsAnError) {
    LogCapture log;
    // The cast gives the lambda the return type Item*; a bare nullptr would make it
    // std::nullptr_t.
    PoolMono<Item> broken{[] { return static_cast<Item*>(nullptr); }};
    EXPECT_EQ(broken.Get(), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"pool could not make an item"});
}

struct PoolGameObjectTest : test::ViewFixture {
    int made = 0;
    PoolGameObject pool{[this] {
        ++made;
        GameObject* o = scene.create("clip");
        o->setActive(false);  // Get activates whatever it hands out
        return o;
    }};
};

TEST_F(PoolGameObjectTest, GetOnAnEmptyPoolMakesANewObjectEachTime) {
    GameObject* a = pool.Get();
    GameObject* b = pool.Get();
    EXPECT_NE(a, b);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
}

TEST_F(PoolGameObjectTest, AfterPutTheNextGetReturnsThatObjectActiveAgain) {
    GameObject* a = pool.Get();
    pool.Put(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool.Get(), a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(made, 1);
}

TEST_F(PoolGameObjectTest, DestroyEmptiesThePoolAndAPutAfterItDestroysTheObject) {
    GameObject* out = pool.Get();
    GameObject* stored = pool.Get();
    pool.Put(stored);
    // Taken while both objects are alive. After destroy() the stored one is still there but marked
    // as destroying, and its handle turns empty once frame() has run.
    const ObjectHandle storedHandle = stored, outHandle = out;
    pool.destroy();
    EXPECT_EQ(pool.storedCount(), 0u);
    EXPECT_TRUE(storedHandle->destroying());

    // A clip still playing when its pool ended comes back afterwards: it goes, it is not kept.
    pool.Put(out);
    EXPECT_EQ(pool.storedCount(), 0u);
    frame();
    EXPECT_TRUE(storedHandle.isNone());
    EXPECT_TRUE(outHandle.isNone());
}

TEST_F(PoolGameObjectTest, PassesOverStoredObjectsThatWereDestroyed) {
    GameObject* a = pool.Get();
    GameObject* b = pool.Get();
    pool.Put(a);
    pool.Put(b);
    // Object a is older than b, so it would be next in line. No frame runs before Get, so a must
    // be passed over while merely marked for destruction.
    scene.destroy(a);
    EXPECT_EQ(pool.Get(), b);
    EXPECT_EQ(made, 2);
}

// A plain pool over values, for completeness of the interface.
class Numbers : public Pool<int> {
  public:
    int next = 100;

  protected:
    int CreateNewItem() override { return next++; }
};

// The values 7 and 8 never come from CreateNewItem, so getting them back proves reuse. The final
// 101 shows that the counter moved just once, for the first Get.
TEST(Pool, GivesTheOldestFreeItemOrMakesOne) {
    Numbers pool;
    IPool<int>& p = pool;
    EXPECT_EQ(p.Get(), 100);
    p.Put(7);
    p.Put(8);
    EXPECT_EQ(p.Get(), 7);
    EXPECT_EQ(p.Get(), 8);
    EXPECT_EQ(p.Get(), 101);
}

// Compares the ring with a plain vector as the reference. Rounds push 3 to 9 values and pop 2 to
// 6, so the content grows while its front keeps moving. In total 297 values go in and 200 come
// out, leaving 200 to 296.
TEST(PoolRing, KeepsOrderAcrossWrapAndGrowth) {
    detail::Ring<int> ring;
    std::vector<int> expected;
    int next = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 3 + round % 7; ++i) {
            ring.push(next);
            expected.push_back(next++);
        }
        for (int i = 0; i < 2 + round % 5 && !ring.empty(); ++i) {
            ASSERT_EQ(ring.pop(), expected.front());
            expected.erase(expected.begin());
        }
    }
    // Filtering starts from a ring that has been pushed and popped many times. Of the 97 values
    // left, the 32 multiples of 3 go and 65 stay, still in their old order.
    ring.retain([](int v) { return v % 3 != 0; });
    std::erase_if(expected, [](int v) { return v % 3 == 0; });
    ASSERT_EQ(ring.size(), expected.size());
    for (int v : expected) EXPECT_EQ(ring.pop(), v);
}

}  // namespace
}  // namespace vh::presentation
