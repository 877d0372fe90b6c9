/*
 * Exercises matchers as sets of component indices and the groups a context keeps for them. A
 * component change updates the groups it concerns, which then report entries, exits and
 * replacements to their observers. Several tests pin down what may happen during that: walking a
 * group while it changes needs a separate list, observers may leave while being notified, and
 * changing an entity from inside a notification is refused.
 */
#include <gtest/gtest.h>

#include <functional>

#include "test_model.h"

namespace vh::ecs::test {
namespace {

// Order, duplicates and attached names make no difference, but the part an index belongs to does:
// Money in all-of is not Money in any-of.
TEST(Matcher, EqualityIsByTheIndexSets) {
    struct Case {
        const char* label;
        Matcher a, b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"all-of order", Matcher::AllOf({L::Money, L::Position}), Matcher::AllOf({L::Position, L::Money}),
         true},
        {"duplicates", Matcher::AllOf({L::Money, L::Money}), Matcher::AllOf({L::Money}), true},
        {"from matchers", Matcher::AllOf({matcherOf(L::Money), matcherOf(L::Name)}),
         Matcher::AllOf({L::Name, L::Money}), true},
        {"names do not count", matcherOf(L::Money), Matcher::AllOf({L::Money}), true},
        {"all-of vs any-of", Matcher::AllOf({L::Money}), Matcher::AnyOf({L::Money}), false},
        {"none-of part", Matcher::AllOf({L::Money}).NoneOf({L::Name}), Matcher::AllOf({L::Money}), false},
        {"none-of vs all-of", Matcher::AllOf({L::Money}).NoneOf({L::Name}),
         Matcher::AllOf({L::Money, L::Name}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.label;
        // Hashes are compared only for equal matchers, which must agree for hashed lookup to work;
        // unequal ones are allowed to collide.
        if (c.equal) {
            EXPECT_EQ(c.a.hash(), c.b.hash()) << c.label;
        }
    }
}

// Combining takes one index from each matcher given. One with two indices is refused in all three
// forms, even when it is the only one passed.
TEST(Matcher, CombiningNeedsSingleIndexMatchers) {
    const Matcher two = Matcher::AllOf({L::Money, L::Name});
    EXPECT_THROW(Matcher::AllOf({two, matcherOf(L::Position)}), EcsError);
    EXPECT_THROW(Matcher::AnyOf({two}), EcsError);
    EXPECT_THROW(matcherOf(L::Money).NoneOf({two}), EcsError);
}

// Indices print in sorted order, not in the order given. Without attached names the numbers appear
// instead, so {3, 1} becomes "AnyOf(1, 3)".
TEST(Matcher, TextFormUsesTheAttachedNames) {
    const Matcher m =
        Matcher::AllOf({matcherOf(L::Position), matcherOf(L::Name)}).NoneOf({matcherOf(L::Target)});
    EXPECT_EQ(m.ToString(), "AllOf(Name, Position).NoneOf(Target)");
    EXPECT_EQ(Matcher::AnyOf({3, 1}).ToString(), "AnyOf(1, 3)");
}

// The entity has Money and Name. A none-of part overrides a match: Money without Name fails
// because Name is present, while Money without Position passes.
TEST(Matcher, MatchesAllAnyAndNoneParts) {
    TestContext ctx;
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    e.AddName("x");
    struct Case {
        Matcher m;
        bool matches;
    };
    const std::vector<Case> cases = {
        {Matcher::AllOf({L::Money, L::Name}), true},
        {Matcher::AllOf({L::Money, L::Position}), false},
        {Matcher::AnyOf({L::Position, L::Name}), true},
        {Matcher::AnyOf({L::Position, L::Target}), false},
        {Matcher::AllOf({L::Money}).NoneOf({L::Name}), false},
        {Matcher::AllOf({L::Money}).NoneOf({L::Position}), true},
        {Matcher::AnyOf({L::Position, L::Money}).NoneOf({L::Target}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.m.Matches(e), c.matches) << c.m.ToString();
}

// The group is asked for only after the entities exist, so it must be filled from them; the second
// entity has no Name and stays out. The same indices in another order find the same group.
TEST(Group, EqualMatchersShareOneGroupAndALateGroupHoldsExistingMatches) {
    TestContext ctx;
    TestEntity& a = ctx.CreateEntity();
    a.AddMoney(1);
    a.AddName("a");
    ctx.CreateEntity().AddMoney(2);
    Group& g = ctx.GetGroup(Matcher::AllOf({L::Money, L::Name}));
    EXPECT_EQ(&g, &ctx.GetGroup(Matcher::AllOf({L::Name, L::Money})));
    EXPECT_EQ(g.GetEntities(), std::vector<Entity*>{&a});
    EXPECT_EQ(ctx.groupCount(), 1u);
}

// The line names the component that changed, not the one that made the entity match, which is why
// Target appears in both the exit and the return.
TEST(Group, NoneOfExcludesOnAddAndReincludesOnRemove) {
    TestContext ctx;
    Group& free = ctx.GetGroup(Matcher::AllOf({L::Position}).NoneOf({L::Target}));
    RecordingObserver log(free);
    TestEntity& cell = ctx.CreateEntity();
    cell.AddPosition({0, 0}, 0);
    // The component is excluded by its presence alone; that it refers to no entity makes no
    // difference.
    cell.AddTarget(nullptr);
    cell.ReplacePosition({1, 0}, 0);  // not a member: silent
    cell.RemoveComponent(L::Target);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"added 0 Position", "removed 0 Target", "added 0 Target"}));
    EXPECT_TRUE(free.ContainsEntity(cell));
}

// Observers hear about entering, leaving and replacement. Gaining or losing one of several
// matching components is none of these as long as the entity stays a member.
TEST(Group, ChangesThatKeepMembershipAndAreNoReplacementRaiseNothing) {
    TestContext ctx;
    Group& any = ctx.GetGroup(Matcher::AnyOf({L::Money, L::Name}));
    RecordingObserver log(any);
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    e.AddName("n");            // already a member
    e.RemoveMoney();           // still a member through Name
    e.AddPosition({1, 1}, 0);  // not named by the matcher
    EXPECT_EQ(log.lines, (std::vector<std::string>{"added 0 Money"}));
    // A replacement adds three lines to the one already there.
    e.ReplaceName("m");
    EXPECT_EQ(log.lines.size(), 4u) << "a replacement of a matcher component of a member notifies";
}

// An empty group gives null and one member gives that entity, but two members throw instead of
// picking one.
TEST(Group, SingleEntity) {
    TestContext ctx;
    Group& g = ctx.GetGroup(matcherOf(L::Money));
    EXPECT_EQ(g.GetSingleEntity(), nullptr);
    TestEntity& a = ctx.CreateEntity();
    a.AddMoney(1);
    EXPECT_EQ(g.GetSingleEntity<TestEntity>(), &a);
    ctx.CreateEntity().AddMoney(2);
    EXPECT_THROW(g.GetSingleEntity(), EcsError);
}

// Members sit in a dense list, and a removal moves the last one into the gap: 0, 1, 2, 3, 4
// without 1 becomes 0, 4, 2, 3. The order is repeatable but not the order of joining.
TEST(Group, FillEmptiesTheCallersListAndMembersKeepADeterministicOrder) {
    TestContext ctx;
    Group& g = ctx.GetGroup(matcherOf(L::Money));
    std::vector<TestEntity*> made;
    for (int i = 0; i < 5; ++i) {
        made.push_back(&ctx.CreateEntity());
        made.back()->AddMoney(i);
    }
    made[1]->RemoveMoney();  // the last member takes its place
    // Starts with seven entries, more than the group has members, so any that were not cleared
    // would show up in the comparison.
    std::vector<TestEntity*> out = {made[0], made[0], made[0], made[0], made[0], made[0], made[0]};
    g.GetEntities(out);
    EXPECT_EQ(out, (std::vector<TestEntity*>{made[0], made[4], made[2], made[3]}));
    EXPECT_EQ(g.count(), 4u);
    size_t walked = 0;
    for (Entity* e : g) {
        EXPECT_TRUE(static_cast<TestEntity*>(e)->hasMoney());
        ++walked;
    }
    EXPECT_EQ(walked, 4u);
}

// Each Destroy takes a member out of the group, but the loop walks a list of its own and still
// reaches all four.
TEST(Group, SnapshotStaysValidWhileMembersAreDestroyed) {
    TestContext ctx;
    Group& g = ctx.GetGroup(matcherOf(L::Money));
    for (int i = 0; i < 4; ++i) ctx.CreateEntity().AddMoney(i);
    for (Entity* e : g.GetEntities()) e->Destroy();
    EXPECT_EQ(g.count(), 0u);
}

TEST(Group, LiveEnumerationDetectsChangesInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the guard exists in debug builds only";
#else
    TestContext ctx;
    Group& g = ctx.GetGroup(matcherOf(L::Money));
    for (int i = 0; i < 3; ++i) ctx.CreateEntity().AddMoney(i);
    auto destroyWhileWalking = [&] {
        // Iterates the group itself rather than a list taken from it, so the first Destroy changes
        // what is being walked.
        for (Entity* e : g) e->Destroy();
    };
    EXPECT_THROW(destroyWhileWalking(), EcsError);
#endif
}

// A replacement notifies in several steps. The first observer removes itself and the second on the
// "removed" step, after which neither may be called for the rest of it.
TEST(Group, ObserverRemovedDuringANotificationIsNotCalledAgain) {
    TestContext ctx;
    Group& g = ctx.GetGroup(matcherOf(L::Money));
    struct SelfRemoving : GroupObserver {
        Group* group;
        GroupObserver* other = nullptr;
        int calls = 0;
        void onEntityRemoved(Group&, Entity&, int, IComponent*) override {
            ++calls;
            group->removeObserver(this);
            group->removeObserver(other);
        }
    } first;
    RecordingObserver second(g);
    first.group = &g;
    first.other = &second;
    // A RecordingObserver registers itself when constructed. Taking it off and adding it again
    // puts it behind the first observer, so it is still waiting for its turn when it gets removed.
    g.removeObserver(&second);
    g.addObserver(&first);
    g.addObserver(&second);
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    e.ReplaceMoney(2);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.lines, (std::vector<std::string>{"added 0 Money"})) << "removed mid-replacement";
    EXPECT_EQ(g.observerCount(), 0u);
}

}  // namespace
}  // namespace vh::ecs::test

namespace vh::ecs::test {
namespace {

// Throwing must not leave the change half done. The position counts as added, the index knows the
// entity, and a later Destroy cleans up both as usual.
TEST(Group, ChangingAnEntityFromInsideAGroupNotificationFailsAndLeavesTheBooksIntact) {
    TestContext ctx;
    // Keeps its own record by position, which shows whether everything that follows the group
    // still agrees after the throw.
    PositionIndex& index = addPositionIndex(ctx);
    struct Meddler : GroupObserver {
        std::function<void(Entity&)> act;
        void onEntityAdded(Group&, Entity& e, int, IComponent*) override { act(e); }
    } meddler;
    // Asks for added notifications only, the one kind the observer handles.
    ctx.GetGroup(matcherOf(L::Position)).addObserver(&meddler, Group::kAdded);
    const std::vector<std::function<void(Entity&)>> acts = {
        [](Entity& e) { e.Destroy(); },
        [](Entity& e) { static_cast<TestEntity&>(e).RemovePosition(); },
        [](Entity& e) { static_cast<TestEntity&>(e).AddMoney(1); },
        [](Entity& e) {
            static_cast<TestEntity&>(e).ReplacePosition({9, 9}, 0);
        },
    };
    for (size_t i = 0; i < acts.size(); ++i) {
        TestEntity& e = ctx.CreateEntity();
        meddler.act = acts[i];
        // The refused action's error passes up through AddPosition. Each round uses its own cell,
        // (0, 0) to (3, 0), so the index can be checked for that entity alone.
        EXPECT_THROW(e.AddPosition({static_cast<int>(i), 0}, 0), EcsError) << i;
        // Disarms the observer before the checks and the regular Destroy.
        meddler.act = [](Entity&) {};
        EXPECT_EQ(index.GetEntities({static_cast<int>(i), 0}).size(), 1u) << i;
        EXPECT_TRUE(e.isEnabled()) << i;
        e.Destroy();
        EXPECT_TRUE(index.GetEntities({static_cast<int>(i), 0}).empty()) << i;
    }
    ctx.GetGroup(matcherOf(L::Position)).removeObserver(&meddler);
}

}  // namespace
}  // namespace vh::ecs::test
