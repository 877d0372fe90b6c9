/*
 * Checks how a context hands out, recycles and resets entities, how component changes on an entity
 * reach group observers, and how an EntityRef tells one life of a reused object from the next.
 * Tests build their own contexts, change entities, then read counts, object addresses, creation
 * indices or the lines a RecordingObserver collected. Observers are attached before the changes
 * they are to witness. Destroying an entity and recycling its object are separate steps: the
 * object becomes reusable once the last owner has released it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "test_model.h"

namespace vh::ecs::test {
namespace {

// The names must be exactly as many as the count, while the type list may be left empty. A type
// list that is given has to match too: one type for two components fails.
TEST(Context, BuildingFailsWhenTheNamesOrTypesDoNotMatchTheCount) {
    struct Case {
        const char* label;
        int count;
        std::vector<std::string> names;
        std::vector<const std::type_info*> types;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"matching names", 2, {"A", "B"}, {}, false},
        {"no components", 0, {}, {}, false},
        {"one name short", 2, {"A"}, {}, true},
        {"one name too many", 1, {"A", "B"}, {}, true},
        {"types of the wrong length", 2, {"A", "B"}, {&typeid(int)}, true},
    };
    for (const Case& c : cases) {
        // Wrapping the construction in a lambda lets both branches below run the same build; the
        // context is a temporary and dies at once.
        auto build = [&] {
            Context(c.count, 0, ContextInfo{"Ctx", c.names, c.types},
                    [] { return std::make_unique<Entity>(); });
        };
        if (c.fails) {
            EXPECT_THROW(build(), EcsError) << c.label;
        } else {
            EXPECT_NO_THROW(build()) << c.label;
        }
    }
}

// Zero components is a valid setup. Such an entity still gets a creation index, shown as the 0 in
// "Entity_0", and a context without components prints just its name.
TEST(Context, EntitiesWithoutComponentsInAContextWithNone) {
    Context events(0, 0, ContextInfo{"Events", {}, {}}, [] { return std::make_unique<Entity>(); });
    Entity& e = events.CreateEntity();
    EXPECT_EQ(e.ToString(), "Entity_0()");
    EXPECT_EQ(events.ToString(), "Events");
    e.Destroy();
    EXPECT_EQ(events.count(), 0u);
}

// Object identity and creation index are independent. Here a gets 0 and b gets 1; after a is
// destroyed, c takes over a's object but gets index 2.
TEST(Context, CreationIndicesCountUpAndReusedObjectsGetNewOnes) {
    TestContext ctx;
    TestEntity& a = ctx.CreateEntity();
    TestEntity& b = ctx.CreateEntity();
    EXPECT_EQ(a.creationIndex(), 0);
    EXPECT_EQ(b.creationIndex(), 1);
    EXPECT_TRUE(a.isEnabled());
    // The context is an owner from creation on, so a new entity starts with one retain.
    EXPECT_TRUE(a.isRetainedBy(&ctx));

    // Gives the object a component before it is recycled, so the loop over all indices below can
    // show that nothing carries over into the next life.
    a.AddMoney(5);
    a.Destroy();
    EXPECT_EQ(ctx.count(), 1u);
    EXPECT_EQ(ctx.reusableEntityCount(), 1u);

    TestEntity& c = ctx.CreateEntity();
    EXPECT_EQ(&c, &a) << "the released object is reused";
    EXPECT_EQ(c.creationIndex(), 2);
    EXPECT_TRUE(c.isEnabled());
    for (int i = 0; i < L::TotalComponents; ++i) EXPECT_FALSE(c.HasComponent(i)) << i;
    // Three creations needed only two objects, because the third reused the first.
    EXPECT_EQ(ctx.entityObjectCount(), 2u);
}

// Reset removes components along the notifying path, so group observers hear each removal. Since
// the index restarts at 0, a creation index is unique only between two resets.
TEST(Context, ResetDestroysEverythingAndRestartsTheCreationIndex) {
    TestContext ctx;
    Group& money = ctx.GetGroup(matcherOf(L::Money));
    RecordingObserver log(money);
    ctx.CreateEntity().AddMoney(1);
    ctx.CreateEntity().AddMoney(2);
    ctx.Reset();
    EXPECT_EQ(ctx.count(), 0u);
    EXPECT_EQ(log.lines.size(), 4u) << "two added, two removed";
    EXPECT_EQ(ctx.CreateEntity().creationIndex(), 0);
}

// Components are added as Position, Blocked, Money but print as Blocked, Money, Position. Money
// shows its value, the other two only their names.
TEST(Entity, TextFormListsComponentsInIndexOrder) {
    TestContext ctx;
    TestEntity& e = ctx.CreateEntity();
    EXPECT_EQ(e.ToString(), "Entity_0()");
    e.AddPosition({1, 2}, 0);
    e.isBlocked(true);
    e.AddMoney(7);
    EXPECT_EQ(e.ToString(), "Entity_0(Blocked, Money=7, Position)");
}

// A replace on an absent component gives one "added" line. On a present one it gives three,
// "removed", "added" and "updated", even when 3 replaces 3, so the two calls make four lines.
TEST(Entity, ReplaceNotifiesAddWhenAbsentAndReplacementWhenPresentEvenWithEqualValues) {
    TestContext ctx;
    RecordingObserver log(ctx.GetGroup(matcherOf(L::Money)));
    TestEntity& e = ctx.CreateEntity();
    e.ReplaceMoney(3);
    e.ReplaceMoney(3);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"added 0 Money", "removed 0 Money", "added 0 Money",
                                                   "updated 0 Money"}));
    EXPECT_EQ(e.money().value, 3);
}

// Handing back the stored pointer still raises the full replacement: one line for the add plus
// three gives four. If the instance went to the pool here, a later add could hand it to a second
// entity while this one still used it.
TEST(Entity, ReplacingWithTheStoredInstanceOnlyNotifies) {
    TestContext ctx;
    RecordingObserver log(ctx.GetGroup(matcherOf(L::Money)));
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(3);
    IComponent* stored = e.GetComponent(L::Money);
    e.ReplaceComponent(L::Money, stored);
    EXPECT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(e.GetComponent(L::Money), stored);
    EXPECT_EQ(ctx.componentPools().spareCount(L::Money), 0u) << "the stored instance must not be pooled";
}

// The previous instance may go back to the pool only after observers have seen it; recycled
// earlier, it could already carry another value when they read it.
TEST(Entity, ReplacedInstanceStaysIntactDuringTheNotificationThenIsReused) {
    TestContext ctx;
    struct OldValue : GroupObserver {
        // Starts at a value the test never stores, so a missing notification shows up as -1.
        long long seen = -1;
        void onEntityUpdated(Group&, Entity&, int, IComponent* previous, IComponent*) override {
            seen = static_cast<MoneyComponent*>(previous)->value;
        }
    } observer;
    ctx.GetGroup(matcherOf(L::Money)).addObserver(&observer);
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    const IComponent* first = e.GetComponent(L::Money);
    e.ReplaceMoney(2);
    EXPECT_EQ(observer.seen, 1);
    // The pool hands the old instance out again and every field is written over.
    TestEntity& other = ctx.CreateEntity();
    other.AddMoney(9);
    EXPECT_EQ(other.GetComponent(L::Money), first);
    EXPECT_EQ(other.money().value, 9);
    // The observer is declared after the context and so is destroyed first; it has to leave the
    // group before that.
    ctx.GetGroup(matcherOf(L::Money)).removeObserver(&observer);
}

// Only a change of state counts: the writes true, true, false, false, true give three lines, for
// the first, third and fifth.
TEST(Entity, FlagWriteWithTheCurrentStateNotifiesNothing) {
    TestContext ctx;
    RecordingObserver log(ctx.GetGroup(matcherOf(L::Blocked)));
    TestEntity& e = ctx.CreateEntity();
    e.isBlocked(true);
    e.isBlocked(true);
    e.isBlocked(false);
    e.isBlocked(false);
    e.isBlocked(true);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"added 0 Blocked", "removed 0 Blocked", "added 0 Blocked"}));
}

// Removal follows the component index, not the order of adding: Position, Money, Blocked go in,
// and Blocked, Money, Position come out.
TEST(Entity, DestroyRemovesComponentsInIndexOrderEachNotified) {
    TestContext ctx;
    Group& any = ctx.GetGroup(Matcher::AnyOf({L::Position, L::Blocked, L::Money}));
    struct Order : GroupObserver {
        std::vector<int> removed;
        std::vector<size_t> componentsLeft;
        void onEntityRemoved(Group&, Entity& e, int index, IComponent* c) override {
            removed.push_back(index);
            EXPECT_NE(c, nullptr);
            EXPECT_FALSE(e.isEnabled()) << "marked destroyed before the components go";
        }
    } order;
    // One observer sits on three single-component groups, so its one list shows the order across
    // groups.
    for (int index : {L::Position, L::Money, L::Blocked}) {
        ctx.GetGroup(matcherOf(index)).addObserver(&order);
    }
    TestEntity& e = ctx.CreateEntity();
    e.AddPosition({1, 1}, 0);
    e.AddMoney(1);
    e.isBlocked(true);
    e.Destroy();
    EXPECT_EQ(order.removed, (std::vector<int>{L::Blocked, L::Money, L::Position}));
    EXPECT_EQ(any.count(), 0u);
    EXPECT_FALSE(ctx.HasEntity(e));
    for (int index : {L::Position, L::Money, L::Blocked})
        ctx.GetGroup(matcherOf(index)).removeObserver(&order);
}

// Destroy ends the entity's life at once, but its object joins the reusable ones only after the
// last owner releases it.
TEST(Entity, DestroyedEntityHeldByAnOwnerIsNotRecycledUntilReleased) {
    TestContext ctx;
    TestEntity& e = ctx.CreateEntity();
    int owner = 0;
    // Owners are told apart by address, so a local int can stand as one.
    e.Retain(&owner);
    e.Destroy();
    EXPECT_EQ(ctx.count(), 0u) << "destroyed entities leave the live set at once";
    EXPECT_EQ(ctx.reusableEntityCount(), 0u);
    // The object is still held, so this creation has to use a different one.
    EXPECT_NE(&ctx.CreateEntity(), &e);
    e.Release(&owner);
    EXPECT_EQ(ctx.reusableEntityCount(), 1u);
    EXPECT_EQ(&ctx.CreateEntity(), &e);
}

// In rows with two calls the first brings about the state that makes the second fail. They rely on
// the comma operator running its left side first.
TEST(Entity, MisuseFails) {
    struct Case {
        const char* label;
        std::function<void(TestContext&, TestEntity&)> run;
    };
    int stranger = 0;
    const std::vector<Case> cases = {
        {"get absent", [](TestContext&, TestEntity& e) { e.money(); }},
        {"add present", [](TestContext&, TestEntity& e) { e.AddMoney(1), e.AddMoney(2); }},
        {"remove absent", [](TestContext&, TestEntity& e) { e.RemoveMoney(); }},
        {"add on destroyed", [](TestContext&, TestEntity& e) { e.Destroy(), e.AddMoney(1); }},
        {"replace on destroyed", [](TestContext&, TestEntity& e) { e.Destroy(), e.ReplaceMoney(1); }},
        {"remove on destroyed",
         [](TestContext&, TestEntity& e) { e.AddMoney(1), e.Destroy(), e.RemoveMoney(); }},
        {"get on destroyed", [](TestContext&, TestEntity& e) { e.AddMoney(1), e.Destroy(), e.money(); }},
        {"destroy twice", [](TestContext&, TestEntity& e) { e.Destroy(), e.Destroy(); }},
        {"retain twice", [&](TestContext&, TestEntity& e) { e.Retain(&stranger), e.Retain(&stranger); }},
        {"release by non-owner", [&](TestContext&, TestEntity& e) { e.Release(&stranger); }},
        {"context retains again", [](TestContext& ctx, TestEntity& e) { e.Retain(&ctx); }},
        {"index out of range", [](TestContext&, TestEntity& e) { e.RemoveComponent(L::TotalComponents); }},
        {"add null", [](TestContext&, TestEntity& e) { e.AddComponent(L::Money, nullptr); }},
        {"matcher outside context",
         [](TestContext& ctx, TestEntity&) { ctx.GetGroup(Matcher::AllOf({99})); }},
        {"matcher without indices",
         [](TestContext& ctx, TestEntity&) { ctx.GetGroup(Matcher::AllOf(std::vector<int>{})); }},
    };
    for (const Case& c : cases) {
        // A fresh context and entity for each row keep the state left by one failure out of the
        // next.
        TestContext ctx;
        TestEntity& e = ctx.CreateEntity();
        EXPECT_THROW(c.run(ctx, e), EcsError) << c.label;
    }
}

// Asking whether a component is present is allowed after Destroy and answers false, whereas
// reading, adding or removing one throws.
TEST(Entity, HasIsFalseOnADestroyedEntity) {
    TestContext ctx;
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    e.Destroy();
    EXPECT_FALSE(e.hasMoney());
    EXPECT_FALSE(e.isEnabled());
}

TEST(Entity, ManyOwnersSpillPastTheInlineList) {
    TestContext ctx;
    TestEntity& e = ctx.CreateEntity();
    int owners[20];
    for (int& o : owners) e.Retain(&o);
    // Twenty owners plus the context make 21.
    EXPECT_EQ(e.retainCount(), 21);
    // Releasing the even positions takes owners out from all along the list; the ten odd ones must
    // still be found, and a second release of owner 0 must fail.
    for (int i = 0; i < 20; i += 2) e.Release(&owners[i]);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(e.isRetainedBy(&owners[i]), i % 2 == 1) << i;
    EXPECT_THROW(e.Release(&owners[0]), EcsError);
    for (int i = 1; i < 20; i += 2) e.Release(&owners[i]);
    EXPECT_EQ(e.retainCount(), 1);
}

// A reference is bound to one life of an entity, not to the object's address, so it must not come
// back to life when the object is reused.
TEST(EntityRef, ReadsNoneOnceTheEntityIsDestroyedEvenWhenTheObjectIsReused) {
    TestContext ctx;
    TestEntity& weed = ctx.CreateEntity();
    TestEntity& command = ctx.CreateEntity();
    command.AddTarget(weed);
    EXPECT_EQ(command.target().value.get(), &weed);

    weed.Destroy();
    EXPECT_EQ(command.target().value.get(), nullptr);
    TestEntity& next = ctx.CreateEntity();
    // An assertion rather than an expectation, because the check after it says nothing unless the
    // object really was reused.
    ASSERT_EQ(&next, &weed) << "the object is recycled";
    EXPECT_EQ(command.target().value.get(), nullptr) << "a new entity on the old object is not the target";

    EXPECT_FALSE(EntityRef<TestEntity>(nullptr));
}

// Both lives have the same address and the same creation index 0, so neither is enough to tell
// them apart. The old reference must read as none and compare unequal to a new one.
TEST(EntityRef, TellsLivesApartAfterAResetRestartsCreationIndices) {
    TestContext ctx;
    TestEntity& first = ctx.CreateEntity();
    EntityRef<TestEntity> ref(first);
    ctx.Reset();
    TestEntity& again = ctx.CreateEntity();
    ASSERT_EQ(&again, &first);
    ASSERT_EQ(again.creationIndex(), 0);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(ref == EntityRef<TestEntity>(again));
}

}  // namespace
}  // namespace vh::ecs::test

namespace vh::ecs::test {
namespace {

// Each index belongs to one component type, so a NameComponent at the Money index is refused and a
// MoneyComponent is accepted.
TEST(Entity, CreatingAComponentOfAnotherIndexTypeFailsInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the type check exists in debug builds only";
#else
    TestContext ctx;
    TestEntity& e = ctx.CreateEntity();
    EXPECT_THROW(e.CreateComponent<NameComponent>(L::Money), EcsError);
    EXPECT_NO_THROW(e.CreateComponent<MoneyComponent>(L::Money));
#endif
}

}  // namespace
}  // namespace vh::ecs::test
