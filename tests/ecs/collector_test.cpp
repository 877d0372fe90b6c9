/*
 * Drives entities through component changes and checks what follows: a group reports the change, a
 * collector keeps the changed entity, a reactive system drains its collector through a filter into
 * Execute, and a Systems list calls its members in order. A collector holds a retain on what it
 * keeps, so the tests also watch retain counts and the number of reusable entities.
 * RecordingSystem writes down the money values of its runs, which lets the later tests compare
 * whole passes. Order matters throughout: a collector sees changes made after it exists and while
 * it is active.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "test_model.h"

namespace vh::ecs::test {
namespace {

// Creation indices start at 0 in a new context, so expected orders can be written as plain numbers
// instead of pointers.
std::vector<int> indicesOf(const std::vector<Entity*>& entities) {
    std::vector<int> out;
    for (Entity* e : entities) out.push_back(e->creationIndex());
    return out;
}

// A row's setup brings the entity to its starting state, then one change is judged alone, with the
// label naming the row that failed.
TEST(Collector, EachKindCollectsItsChanges) {
    using Change = std::function<void(TestEntity&)>;
    const Change nothing = [](TestEntity&) {};
    const Change addMoney = [](TestEntity& e) { e.AddMoney(0); };
    struct Case {
        const char* label;
        GroupEvent event;
        Change setup;
        Change change;
        bool collected;
    };
    // A replace counts as both a removal and an addition, so either event collects it. Adding
    // Target makes the entity leave the group although its money stays, which the Removed event
    // sees and the Added event does not; taking Target away is an addition again.
    const std::vector<Case> cases = {
        {"added: add", GroupEvent::Added, nothing, addMoney, true},
        {"added: replace", GroupEvent::Added, addMoney, [](TestEntity& e) { e.ReplaceMoney(0); }, true},
        {"added: remove", GroupEvent::Added, addMoney, [](TestEntity& e) { e.RemoveMoney(); }, false},
        {"added: excluded", GroupEvent::Added, addMoney, [](TestEntity& e) { e.AddTarget(nullptr); }, false},
        {"added: exclusion lifted", GroupEvent::Added,
         [](TestEntity& e) { e.AddMoney(0), e.AddTarget(nullptr); },
         [](TestEntity& e) { e.RemoveComponent(L::Target); }, true},
        {"removed: add", GroupEvent::Removed, nothing, addMoney, false},
        {"removed: replace", GroupEvent::Removed, addMoney, [](TestEntity& e) { e.ReplaceMoney(0); }, true},
        {"removed: remove", GroupEvent::Removed, addMoney, [](TestEntity& e) { e.RemoveMoney(); }, true},
        {"removed: destroy", GroupEvent::Removed, addMoney, [](TestEntity& e) { e.Destroy(); }, true},
        {"removed: excluded", GroupEvent::Removed, addMoney, [](TestEntity& e) { e.AddTarget(nullptr); },
         true},
        {"both: add", GroupEvent::AddedOrRemoved, nothing, addMoney, true},
        {"both: remove", GroupEvent::AddedOrRemoved, addMoney, [](TestEntity& e) { e.RemoveMoney(); }, true},
        {"both: unrelated", GroupEvent::AddedOrRemoved, addMoney, [](TestEntity& e) { e.AddPosition({}, 0); },
         false},
    };
    for (const Case& c : cases) {
        TestContext ctx;
        // Position appears nowhere in the matcher, so adding it neither moves the entity in or out
        // of the group nor counts as a change.
        Collector collector(ctx.GetGroup(Matcher::AnyOf({L::Money, L::Name}).NoneOf({L::Target})), c.event);
        TestEntity& e = ctx.CreateEntity();
        c.setup(e);
        // Without this, the money added by setup would already be collected under Added, and the
        // rows expecting false would fail.
        collector.ClearCollectedEntities();
        c.change(e);
        EXPECT_EQ(collector.count(), c.collected ? 1u : 0u) << c.label;
    }
}

TEST(Collector, IgnoresEarlierMembersCollectsOnceInFirstOrderAndRetains) {
    TestContext ctx;
    TestEntity& before = ctx.CreateEntity();
    before.AddMoney(1);
    // The entity with money is already in the group here; joining before the collector exists is
    // not a change, so the count starts at 0.
    Collector collector(ctx.GetGroup(matcherOf(L::Money)), GroupEvent::Added);
    EXPECT_EQ(collector.count(), 0u);

    TestEntity& a = ctx.CreateEntity();
    a.AddMoney(1);
    before.ReplaceMoney(2);
    a.ReplaceMoney(3);
    before.ReplaceMoney(4);
    // Entity 1 is collected by its add, entity 0 by its first replace. The later replaces neither
    // duplicate them nor move them, hence 1 before 0.
    EXPECT_EQ(indicesOf(collector.collectedEntities()), (std::vector<int>{1, 0}));
    EXPECT_TRUE(a.isRetainedBy(&collector));

    // Destroying does not end the collector's hold, so the entity cannot be reused until the
    // collector is cleared.
    a.Destroy();
    EXPECT_EQ(ctx.reusableEntityCount(), 0u) << "held by the collector";
    collector.ClearCollectedEntities();
    EXPECT_EQ(ctx.reusableEntityCount(), 1u);
    EXPECT_FALSE(before.isRetainedBy(&collector));
}

TEST(Collector, DeactivateReleasesAndStopsUntilActivatedAgain) {
    TestContext ctx;
    Collector collector(ctx.GetGroup(matcherOf(L::Money)), GroupEvent::Added);
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    collector.Deactivate();
    EXPECT_EQ(collector.count(), 0u);
    // The one retain left is the one a live entity has anyway; 2 would mean Deactivate had emptied
    // the list without letting go.
    EXPECT_EQ(e.retainCount(), 1);
    e.ReplaceMoney(2);
    EXPECT_EQ(collector.count(), 0u);
    collector.Activate();
    e.ReplaceMoney(3);
    EXPECT_EQ(collector.count(), 1u);
}

TEST(Collector, SeveralTriggers) {
    TestContext ctx;
    // Two groups with different events feed one collected list.
    Collector collector({{&ctx.GetGroup(matcherOf(L::Money)), GroupEvent::Added},
                         {&ctx.GetGroup(matcherOf(L::Name)), GroupEvent::Removed}});
    TestEntity& a = ctx.CreateEntity();
    TestEntity& b = ctx.CreateEntity();
    b.AddName("b");
    a.AddMoney(1);
    b.RemoveComponent(L::Name);
    a.AddName("a");
    // Adding the name to b is no trigger, since that group listens for removals. So a comes first
    // through its money and b second through its lost name; had b's add counted, the order would
    // be 1, 0.
    EXPECT_EQ(indicesOf(collector.collectedEntities()), (std::vector<int>{0, 1}));
}

// Records what Execute saw; the hooks let a case act inside Execute.
class RecordingSystem : public ReactiveSystem<TestEntity> {
  public:
    explicit RecordingSystem(TestContext& ctx) : ReactiveSystem(ctx, matcherOf(L::Money)) {}
    using ReactiveSystem::Execute;
    // Replaceable per test; the default drops entities that lost their money between the change
    // and the run.
    std::function<bool(TestEntity&)> filter = [](TestEntity& e) { return e.hasMoney(); };
    std::function<void(std::vector<TestEntity*>&)> onExecute;
    std::vector<std::vector<long long>> runs;

  protected:
    bool Filter(TestEntity& e) override { return filter(e); }
    // Reached from the argument-free Execute with the entities that passed the filter. The values
    // are stored before the hook runs, so a run is on record even if the hook throws, and a nested
    // run lands after its outer one.
    void Execute(std::vector<TestEntity*>& entities) override {
        EXPECT_EQ(collector().count(), 0u) << "the collector is cleared before Execute";
        runs.emplace_back();
        // -1 marks an entity that got here without money, which the default filter rules out.
        for (TestEntity* e : entities) runs.back().push_back(e->hasMoney() ? e->money().value : -1);
        if (onExecute) onExecute(entities);
    }
};

TEST(ReactiveSystem, FiltersWhenItRunsAndSkipsExecuteWhenNothingPasses) {
    TestContext ctx;
    RecordingSystem system(ctx);
    TestEntity& a = ctx.CreateEntity();
    TestEntity& b = ctx.CreateEntity();
    a.AddMoney(1);
    b.AddMoney(2);
    a.RemoveMoney();  // collected, but fails the filter when the system runs
    system.Execute();
    EXPECT_EQ(system.runs, (std::vector<std::vector<long long>>{{2}}));

    b.ReplaceMoney(3);
    system.filter = [](TestEntity&) { return false; };
    system.Execute();
    // Still the one run from before: with an empty filtered list Execute is not called at all.
    EXPECT_EQ(system.runs.size(), 1u);
    EXPECT_EQ(system.collector().count(), 0u) << "cleared even when nothing passed";
}

TEST(ReactiveSystem, ReleasesTheKeptEntitiesAlsoWhenExecuteThrows) {
    TestContext ctx;
    RecordingSystem system(ctx);
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    system.onExecute = [](std::vector<TestEntity*>& list) {
        // The running system still retains the entity here, so the list's pointer stays usable
        // after Destroy until the exception unwinds the run.
        list.front()->Destroy();
        throw std::runtime_error("listener failed");
    };
    EXPECT_THROW(system.Execute(), std::runtime_error);
    EXPECT_EQ(e.retainCount(), 0);
    EXPECT_EQ(ctx.reusableEntityCount(), 1u) << "recyclable again";
    EXPECT_EQ(system.depth(), 0);
}

TEST(ReactiveSystem, RunStartedFromInsideExecuteHasItsOwnListAndOwner) {
    TestContext ctx;
    RecordingSystem system(ctx);
    TestEntity& money = ctx.CreateEntity();
    money.AddMoney(1);
    int nested = 0;
    system.onExecute = [&](std::vector<TestEntity*>& outer) {
        // The nested run calls this hook too; without the early return it would change the money
        // and start another run without end.
        if (nested++ > 0) return;
        // A callback runs a nested step that changes the same entity again.
        money.ReplaceMoney(2);
        // The outer run cleared the collector before calling Execute, so the replace above is
        // collected afresh and this run sees the value 2.
        system.Execute();
        EXPECT_EQ(outer.size(), 1u) << "the outer list is untouched by the nested run";
        EXPECT_EQ(outer.front(), &money);
    };
    system.Execute();
    EXPECT_EQ(system.runs, (std::vector<std::vector<long long>>{{1}, {2}}));
    // Both runs have given up their own retain on the entity.
    EXPECT_EQ(money.retainCount(), 1);
}

TEST(ReactiveSystem, DeactivateStopsCollecting) {
    TestContext ctx;
    RecordingSystem system(ctx);
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    // Drops the add already collected as well as ignoring the replace that follows, so the next
    // Execute has nothing to run on.
    system.DeactivateReactiveSystems();
    e.ReplaceMoney(2);
    system.Execute();
    EXPECT_TRUE(system.runs.empty());
    system.ActivateReactiveSystems();
    e.ReplaceMoney(3);
    system.Execute();
    EXPECT_EQ(system.runs.size(), 1u);
}

// Writes to a log it holds by reference, so the log must outlive the systems; the test declares it
// before the list for that reason.
class PhaseSystem : public System {
  public:
    PhaseSystem(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Initialize() override { log_.push_back("init " + name_); }
    void Execute() override { log_.push_back("exec " + name_); }
    void Cleanup() override { log_.push_back("clean " + name_); }
    void TearDown() override { log_.push_back("down " + name_); }

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(Systems, PhasesRunMembersInOrderWithNestedListsInPlace) {
    std::vector<std::string> log;
    Systems root("root");
    root.Add<PhaseSystem>(log, "a");
    // The nested list takes the second place, so its member b runs between a and c in all four
    // phases; TearDown keeps the same order and does not reverse it.
    auto& inner = root.Add<Systems>();
    inner.Add<PhaseSystem>(log, "b");
    root.Add<PhaseSystem>(log, "c");
    root.Initialize();
    root.Execute();
    root.Cleanup();
    root.TearDown();
    EXPECT_EQ(log, (std::vector<std::string>{"init a", "init b", "init c", "exec a", "exec b", "exec c",
                                             "clean a", "clean b", "clean c", "down a", "down b", "down c"}));
}

TEST(Systems, DeactivatingReachesIntoNestedLists) {
    TestContext ctx;
    Systems root;
    auto& inner = root.Add<Systems>();
    auto& system = inner.Add<RecordingSystem>(ctx);
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    // Called on the root alone; the system sits one list deeper and must still lose its collected
    // add and stop collecting.
    root.DeactivateReactiveSystems();
    EXPECT_EQ(system.collector().count(), 0u);
    EXPECT_FALSE(system.collector().isActive());
    e.ReplaceMoney(2);
    root.Execute();
    EXPECT_TRUE(system.runs.empty());
}

// A plain system with no collector, run in each pass, whose action a test can swap to cause a
// change midway through.
class CallSystem : public System {
  public:
    std::function<void()> call = [] {};
    void Execute() override { call(); }
};

// A list passes over the reactive members that hold nothing; one filled during the pass, by a
// member before it, still runs in that pass, and one filled before it joined runs in the first.
TEST(Systems, ReactiveMembersRunWhenTheyHoldSomethingAtTheirTurn) {
    using Runs = std::vector<std::vector<long long>>;
    TestContext ctx;
    TestEntity& e = ctx.CreateEntity();
    e.AddMoney(1);
    Systems root;
    auto& before = root.Add<RecordingSystem>(ctx);
    auto& act = root.Add<CallSystem>();
    auto& inner = root.Add<Systems>();
    auto& after = inner.Add<RecordingSystem>(ctx);
    // Built outside the list so that its collector fills from the next replace before the list
    // knows about it. The add of 1 came before these systems were made and is not collected.
    auto made = std::make_unique<RecordingSystem>(ctx);
    e.ReplaceMoney(2);
    auto& joined = inner.Add(std::move(made));

    root.Execute();
    EXPECT_EQ(before.runs, (Runs{{2}}));
    EXPECT_EQ(after.runs, (Runs{{2}}));
    EXPECT_EQ(static_cast<RecordingSystem&>(joined).runs, (Runs{{2}})) << "filled before it joined";

    act.call = [&] { e.ReplaceMoney(3); };
    root.Execute();
    EXPECT_EQ(before.runs, (Runs{{2}})) << "filled after its turn";
    EXPECT_EQ(after.runs, (Runs{{2}, {3}})) << "filled before its turn, inside a nested list";

    // Put back to doing nothing, otherwise the replace would repeat in this pass and refill the
    // later member.
    act.call = [] {};
    root.Execute();
    EXPECT_EQ(before.runs, (Runs{{2}, {3}})) << "the change waited for its next turn";
    EXPECT_EQ(after.runs, (Runs{{2}, {3}}));

    root.DeactivateReactiveSystems();
    e.ReplaceMoney(4);
    root.ActivateReactiveSystems();
    root.Execute();
    EXPECT_EQ(after.runs.size(), 2u) << "a change while inactive is not collected";
    e.ReplaceMoney(5);
    root.Execute();
    EXPECT_EQ(after.runs, (Runs{{2}, {3}, {5}}));
}

// The list finds its next member to call a word of the board at a time: members on both sides of
// a word's edge run, in order, and so does one that a member before it fills during the pass; one
// filled behind the pass waits for the next.
TEST(Systems, MembersPastAWordOfTheBoardRunWhenTheyHoldSomething) {
    // The tested edges lie at multiples of 64: members 0 to 63, 64 to 127, and a short last
    // stretch of 128 and 129.
    constexpr size_t kMembers = 130;
    std::vector<std::unique_ptr<TestContext>> contexts;
    std::vector<TestEntity*> money;
    std::vector<size_t> order;
    Systems list;
    std::vector<RecordingSystem*> members;
    for (size_t i = 0; i < kMembers; ++i) {
        // One context per member, so that a replace fills exactly one collector. The money is
        // added before the member exists and leaves it empty at the start.
        contexts.push_back(std::make_unique<TestContext>());
        TestEntity& e = contexts.back()->CreateEntity();
        e.AddMoney(0);
        money.push_back(&e);
        auto& member = list.Add<RecordingSystem>(*contexts.back());
        member.onExecute = [&order, i](std::vector<TestEntity*>&) { order.push_back(i); };
        members.push_back(&member);
    }
    for (size_t i : {0u, 63u, 64u, 127u, 129u}) money[i]->ReplaceMoney(1);
    // Replaces the recording hook of member 64, so it has to push its own index. It then fills
    // 128, which is still ahead and runs in this pass, and 10, which is already behind.
    members[64]->onExecute = [&](std::vector<TestEntity*>&) {
        order.push_back(64);
        money[128]->ReplaceMoney(2);
        money[10]->ReplaceMoney(2);
    };
    list.Execute();
    EXPECT_EQ(order, (std::vector<size_t>{0, 63, 64, 127, 128, 129}));
    order.clear();
    list.Execute();
    EXPECT_EQ(order, (std::vector<size_t>{10}));
    order.clear();
    // A third pass finds nothing, so members that have run are not called again.
    list.Execute();
    EXPECT_TRUE(order.empty());
}

}  // namespace
}  // namespace vh::ecs::test
