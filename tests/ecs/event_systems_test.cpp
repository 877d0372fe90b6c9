/*
 * Checks how event systems turn component changes into listener calls. Changes are collected as
 * they happen and delivered when the systems execute, with the values found when each entity's
 * delivery begins. Listeners hang on entities as components, and Listener logs each call before
 * running an optional action, which lets a test change entities in the middle of a pass. Calls are
 * logged with creation indices, so the order in which a test creates its carriers and changed
 * entities decides the numbers it expects.
 */
#include <gtest/gtest.h>

#include <functional>

#include "test_model.h"

namespace vh::ecs::test {
namespace {

using Log = std::vector<std::string>;

// One listener of every kind; writes "name kind entity[=value]" per call, then runs its action.
struct Listener : IAnyMoneyListener, IMoneyListener, IAnyBlockedListener, IAnyPositionRemovedListener {
    Listener(Log& log, std::string name) : log(&log), name(std::move(name)) {}
    Log* log;
    std::string name;
    // May stay empty, in which case the listener only logs.
    std::function<void(TestEntity&)> action;

    void OnAnyMoney(TestEntity& e, long long value) override { write("any", e, std::to_string(value)); }
    void OnMoney(TestEntity& e, long long value) override { write("self", e, std::to_string(value)); }
    void OnAnyBlocked(TestEntity& e) override { write("blocked", e, ""); }
    void OnAnyPositionRemoved(TestEntity& e) override { write("gone", e, ""); }

  private:
    // With the name "l", the kind "any", entity 1 and the value "3" this writes "l any 1=3"; an
    // empty value leaves out the equals sign, as in "l blocked 1".
    void write(const char* kind, TestEntity& e, const std::string& value) {
        log->push_back(name + " " + kind + " " + std::to_string(e.creationIndex()) +
                       (value.empty() ? "" : "=" + value));
        // Runs after the line is logged, so whatever a nested pass logs comes after the call that
        // started it.
        if (action) action(e);
    }
};

class EventTest : public ::testing::Test {
  protected:
    // The order of adding is the order of delivery within a step: the money event for any entity
    // runs first and the one for the entity itself last.
    EventTest() {
        step.Add(makeAnyMoney(ctx));
        step.Add(makeAnyBlocked(ctx));
        step.Add(makeAnyPositionRemoved(ctx));
        step.Add(makeMoney(ctx));
    }
    // An entity that exists only to carry listeners.
    TestEntity& carrier(Listener& l) {
        TestEntity& c = ctx.CreateEntity();
        // Covers the three kinds that listen to any entity. Tests of the self event attach an
        // IMoneyListener on their own.
        c.AddAnyMoneyListener(&l);
        c.AddAnyBlockedListener(&l);
        c.AddAnyPositionRemovedListener(&l);
        return c;
    }

    // Declared before the systems that are built on it, so they are destroyed first.
    TestContext ctx;
    Systems step;
    Log log;
};

// A pass looks at the state an entity is in when its turn comes, not at the steps that led there.
// Money set to 1, 2 and 3 gives one call with 3, and money added and then removed gives none.
TEST_F(EventTest, DeliversOncePerPassWithTheValuesWhenTheDeliveryBegins) {
    using Changes = std::function<void(TestEntity&)>;
    struct Case {
        const char* label;
        Changes earlier;  // delivered by an earlier pass
        Changes changes;
        Log expected;
    };
    const Changes none = [](TestEntity&) {};
    const std::vector<Case> cases = {
        {"add, replace twice",
         none,
         [](TestEntity& e) { e.AddMoney(1), e.ReplaceMoney(2), e.ReplaceMoney(3); },
         {"l any 1=3"}},
        {"add then remove", none, [](TestEntity& e) { e.AddMoney(1), e.RemoveMoney(); }, {}},
        {"flag set then cleared", none, [](TestEntity& e) { e.isBlocked(true), e.isBlocked(false); }, {}},
        {"flag set", none, [](TestEntity& e) { e.isBlocked(true); }, {"l blocked 1"}},
        {"position removed",
         [](TestEntity& e) { e.AddPosition({}, 0); },
         [](TestEntity& e) { e.RemovePosition(); },
         {"l gone 1"}},
        {"position removed and added again",
         [](TestEntity& e) { e.AddPosition({}, 0); },
         [](TestEntity& e) {
             // The removal was collected, but the entity has a position again by the time of
             // delivery, so there is nothing to report.
             e.RemovePosition(), e.AddPosition({1, 1}, 0);
         },
         {}},
        {"position replaced",
         [](TestEntity& e) { e.AddPosition({}, 0); },
         [](TestEntity& e) {
             // A replacement also raises a removal in the group, yet the position is present at
             // delivery, so no removed event follows.
             e.ReplacePosition({2, 2}, 0);
         },
         {}},
        {"destroyed",
         [](TestEntity& e) { e.AddPosition({}, 0); },
         [](TestEntity& e) { e.Destroy(); },
         {"l gone 1"}},
    };
    for (const Case& c : cases) {
        // Each row has its own context, so the holder is always entity 0 and the changed entity 1.
        TestContext local;
        Systems systems;
        systems.Add(makeAnyMoney(local));
        systems.Add(makeAnyBlocked(local));
        systems.Add(makeAnyPositionRemoved(local));
        Log calls;
        Listener l(calls, "l");
        TestEntity& holder = local.CreateEntity();
        holder.AddAnyMoneyListener(&l);
        holder.AddAnyBlockedListener(&l);
        holder.AddAnyPositionRemovedListener(&l);
        TestEntity& e = local.CreateEntity();
        c.earlier(e);
        systems.Execute();
        // Drops whatever the earlier pass logged, leaving only calls caused by the row's changes.
        calls.clear();
        c.changes(e);
        systems.Execute();
        EXPECT_EQ(calls, c.expected) << c.label;
        // The log is not cleared in between, so an unchanged log proves that the first pass used
        // up what was collected.
        systems.Execute();
        EXPECT_EQ(calls, c.expected) << c.label << ": nothing the second time";
    }
}

// Replacing 5 with 5 still counts as a change and is delivered again. Setting a flag that is
// already set raises no notification, so "blocked" appears once.
TEST_F(EventTest, EqualValuesDeliverAndASetFlagSetAgainDoesNot) {
    Listener l(log, "l");
    carrier(l);
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(5);
    e.isBlocked(true);
    step.Execute();
    e.ReplaceMoney(5);
    e.isBlocked(true);
    step.Execute();
    EXPECT_EQ(log, (Log{"l any 1=5", "l blocked 1", "l any 1=5"}));
}

TEST_F(EventTest, DestroyedEntityReachesAnyRemovedListenersWithoutComponents) {
    Listener l(log, "l");
    carrier(l);
    TestEntity& e = ctx.CreateEntity();
    e.AddPosition({1, 1}, 0);
    step.Execute();
    // Stays at 99 if the callback never runs, which sets that case apart from a real count of 0.
    size_t components = 99;
    l.action = [&](TestEntity& changed) {
        components = 0;
        for (int i = 0; i < L::TotalComponents; ++i) components += changed.HasComponent(i) ? 1 : 0;
        EXPECT_FALSE(changed.isEnabled());
    };
    // The pending removal keeps the destroyed entity's object from being recycled until the pass
    // has delivered it.
    e.Destroy();
    step.Execute();
    EXPECT_EQ(log, (Log{"l gone 1"}));
    EXPECT_EQ(components, 0u);
    EXPECT_EQ(ctx.reusableEntityCount(), 1u) << "released after the pass";
}

// Calls are not merged. Carriers are visited in order and each list from front to back: entity 0
// holds a twice and entity 1 holds a and b, so one change gives four calls.
TEST_F(EventTest, CarriersAndDuplicatesEachCall) {
    Listener a(log, "a");
    Listener b(log, "b");
    TestEntity& first = ctx.CreateEntity();
    first.AddAnyMoneyListener(&a);
    first.AddAnyMoneyListener(&a);
    TestEntity& second = ctx.CreateEntity();
    second.AddAnyMoneyListener(&a);
    second.AddAnyMoneyListener(&b);
    ctx.CreateEntity().AddMoney(1);
    step.Execute();
    EXPECT_EQ(log, (Log{"a any 2=1", "a any 2=1", "a any 2=1", "b any 2=1"}));
}

// The self event goes to the listeners on the changed entity itself, so b on the other bank hears
// nothing of bankA's money.
TEST_F(EventTest, SelfAddedHearsOnlyItsOwnEntity) {
    Listener a(log, "a");
    Listener b(log, "b");
    TestEntity& bankA = ctx.CreateEntity();
    TestEntity& bankB = ctx.CreateEntity();
    bankA.AddMoneyListener(&a);
    bankB.AddMoneyListener(&b);
    bankA.AddMoney(1);
    ctx.CreateEntity().AddMoney(2);  // no listener component: filtered out
    step.Execute();
    EXPECT_EQ(log, (Log{"a self 0=1"}));
}

TEST_F(EventTest, ListenerRemovingItselfMidPass) {
    Listener a(log, "a");
    Listener b(log, "b");
    TestEntity& holder = ctx.CreateEntity();
    holder.AddAnyMoneyListener(&a);
    holder.AddAnyMoneyListener(&b);
    // The removal shifts the list while it is being delivered, yet b must still get the first
    // change. For the second change the list is read anew and holds only b. Since b remains, the
    // component stays in spite of the true argument.
    a.action = [&](TestEntity&) { holder.RemoveAnyMoneyListener(&a, true); };
    ctx.CreateEntity().AddMoney(1);
    ctx.CreateEntity().AddMoney(2);
    step.Execute();
    EXPECT_EQ(log, (Log{"a any 1=1", "b any 1=1", "b any 2=2"}));
}

TEST_F(EventTest, ListenerAccessorsKeepDuplicatesAndRemoveOneOccurrence) {
    Listener a(log, "a");
    TestEntity& e = ctx.CreateEntity();
    RecordingObserver changes(ctx.GetGroup(matcherOf(L::AnyMoneyListener)));
    e.AddAnyMoneyListener(&a);
    // Keeps a handle on the list, through which the later additions and removals can be seen.
    const ListenerList<IAnyMoneyListener> list = e.Get<AnyMoneyListenerComponent>(L::AnyMoneyListener).value;
    e.AddAnyMoneyListener(&a);
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(e.Get<AnyMoneyListenerComponent>(L::AnyMoneyListener).value, list) << "the same list object";
    // The first add gives one line and the second, being a replacement, three more.
    EXPECT_EQ(changes.lines.size(), 4u) << "added, then a replacement";

    // One of the two entries goes. The true argument drops the component only when the list
    // becomes empty, and one entry is left.
    e.RemoveAnyMoneyListener(&a, true);
    EXPECT_EQ(list->size(), 1u);
    EXPECT_TRUE(e.HasComponent(L::AnyMoneyListener));
    e.RemoveAnyMoneyListener(&a, false);
    EXPECT_TRUE(e.HasComponent(L::AnyMoneyListener)) << "kept with an empty list";
    e.AddAnyMoneyListener(&a);
    e.RemoveAnyMoneyListener(&a, true);
    EXPECT_FALSE(e.HasComponent(L::AnyMoneyListener));
    // With the component gone, there is no list to remove from and the call throws.
    EXPECT_THROW(e.RemoveAnyMoneyListener(&a, true), EcsError);
}

// The outer pass reaches money first, and a's callback then sets 20 and runs a whole step inside
// it. That inner step delivers 20 to a, b and the self listener. Afterwards the outer pass goes on
// with b, still using the 10 it read at the start, and then delivers science.
TEST_F(EventTest, NestedStepFromACallbackDeliversTheNewChangeAndTheOuterPassCompletes) {
    Listener a(log, "a");
    Listener b(log, "b");
    TestEntity& holder = carrier(a);
    holder.AddAnyMoneyListener(&b);
    TestEntity& money = ctx.CreateEntity();
    TestEntity& science = ctx.CreateEntity();
    bool nested = false;
    a.action = [&](TestEntity& e) {
        // Acts once and only for the money entity; without the flag, the inner call to a would
        // start yet another step.
        if (nested || &e != &money) return;
        nested = true;
        // A command entry point called from a listener runs a step of its own.
        money.ReplaceMoney(20);
        step.Execute();
    };
    money.AddMoney(10);
    science.AddMoney(1);
    money.AddMoneyListener(&b);
    step.Execute();
    EXPECT_EQ(log, (Log{"a any 1=10", "a any 1=20", "b any 1=20", "b self 1=20", "b any 1=10", "a any 2=1",
                        "b any 2=1"}))
        << "the nested step's self pass already delivered the money entity";
    // Both passes have let go of the entities they held, so only the context's retain is left.
    EXPECT_EQ(money.retainCount(), 1);
    EXPECT_EQ(science.retainCount(), 1);
}

// Entities 0 and 1 carry a and b, while 2 and 3 have money 1 and 2. Without its carrier, b hears
// nothing at all; without y's money, b still hears about x and only the delivery for y is dropped.
TEST_F(EventTest, CallbackTakingAwayWhatThePassStillHasToReachIsSkipped) {
    struct Case {
        const char* label;
        std::function<void(TestEntity& laterCarrier, TestEntity& laterChanged)> action;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"destroys a later carrier",
         [](TestEntity& c, TestEntity&) { c.Destroy(); },
         {"a any 2=1", "a any 3=2"}},
        {"removes a later carrier's listeners",
         [](TestEntity& c, TestEntity&) { c.RemoveComponent(L::AnyMoneyListener); },
         {"a any 2=1", "a any 3=2"}},
        {"removes the money of a later changed entity",
         [](TestEntity&, TestEntity& e) { e.RemoveMoney(); },
         {"a any 2=1", "b any 2=1"}},
        {"destroys a later changed entity",
         [](TestEntity&, TestEntity& e) { e.Destroy(); },
         {"a any 2=1", "b any 2=1"}},
    };
    for (const Case& c : cases) {
        TestContext local;
        Systems systems;
        systems.Add(makeAnyMoney(local));
        Log calls;
        Listener a(calls, "a");
        Listener b(calls, "b");
        TestEntity& first = local.CreateEntity();
        first.AddAnyMoneyListener(&a);
        TestEntity& second = local.CreateEntity();
        second.AddAnyMoneyListener(&b);
        TestEntity& x = local.CreateEntity();
        TestEntity& y = local.CreateEntity();
        x.AddMoney(1);
        y.AddMoney(2);
        bool done = false;
        a.action = [&](TestEntity&) {
            // Only the first call acts, since destroying or removing a second time would throw.
            if (!done) c.action(second, y);
            done = true;
        };
        EXPECT_NO_THROW(systems.Execute()) << c.label;
        EXPECT_EQ(calls, c.expected) << c.label;
    }
}

// The first entity's callback takes away the second one's listeners. The second was already
// collected, so the pass has to check again on its turn and skip it rather than read a missing
// component.
TEST_F(EventTest, SelfAddedSkipsAnEntityWhoseListenersWentBeforeItsTurn) {
    Listener a(log, "a");
    TestEntity& first = ctx.CreateEntity();
    TestEntity& second = ctx.CreateEntity();
    first.AddMoneyListener(&a);
    second.AddMoneyListener(&a);
    first.AddMoney(1);
    second.AddMoney(2);
    a.action = [&](TestEntity&) { second.RemoveMoneyListener(&a, true); };
    EXPECT_NO_THROW(step.Execute());
    EXPECT_EQ(log, (Log{"a self 0=1"}));
}

// A list whose delivery has begun is finished: b is still called after its carrier is gone, unlike
// a listener on a carrier the pass has not reached yet. It also gets entity 1 with the value 5,
// not the 99 created in between.
TEST_F(EventTest, CallbackDestroyingItsCarrierOrTheDeliveredEntityKeepsTheDeliveryGoing) {
    Listener a(log, "a");
    Listener b(log, "b");
    TestEntity& holder = ctx.CreateEntity();
    holder.AddAnyMoneyListener(&a);
    holder.AddAnyMoneyListener(&b);
    TestEntity& changed = ctx.CreateEntity();
    changed.AddMoney(5);
    a.action = [&](TestEntity& e) {
        holder.Destroy();
        e.Destroy();
        // The destroyed instance goes back to the pool and is handed out here with a new value.
        ctx.CreateEntity().AddMoney(99);
    };
    step.Execute();
    EXPECT_EQ(log, (Log{"a any 1=5", "b any 1=5"}));
}

// A pass without carriers still empties what was collected, so a carrier that arrives later is not
// told about old changes.
TEST_F(EventTest, NoCarrierMeansTheCollectionIsDroppedWithoutRetaining) {
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    step.Execute();
    EXPECT_EQ(e.retainCount(), 1);
    Listener a(log, "a");
    carrier(a);
    step.Execute();
    EXPECT_TRUE(log.empty()) << "the change before the carrier existed was dropped with the empty pass";
}

TEST_F(EventTest, DeactivatedSystemsDropUndeliveredChanges) {
    Listener a(log, "a");
    carrier(a);
    ctx.CreateEntity().AddMoney(1);
    // The money change is already collected at this point; deactivating discards it, so the step
    // afterwards has nothing to deliver.
    step.DeactivateReactiveSystems();
    step.Execute();
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace vh::ecs::test
