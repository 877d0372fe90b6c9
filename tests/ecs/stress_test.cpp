/*
 * Runs 400 rounds of eight random changes and one pass of three event systems, then compares the
 * groups and the position index with sets and counts rebuilt from the live entities. The change
 * and meddler.act lambdas reach each other through the event systems: a change may execute the
 * systems, their listeners call act, and act may make another change. Both draw from one seeded
 * generator and share one depth counter, which is what ends the recursion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "test_model.h"

namespace vh::ecs::test {
namespace {

// Random changes, some made by listeners during event passes (destroying carriers and changed
// entities, starting nested steps); after each step the groups and the index must agree with a
// scan of the live entities, and no object may be recycled while something holds it.
TEST(Stress, BooksAgreeWithAScanAfterRandomChangesAndCallbacks) {
    TestContext ctx;
    PositionIndex& index = addPositionIndex(ctx);
    Systems step;
    step.Add(makeAnyMoney(ctx));
    step.Add(makeAnyPositionRemoved(ctx));
    step.Add(makeMoney(ctx));
    const std::vector<Matcher> matchers = {
        Matcher::AllOf({L::Money}),
        Matcher::AllOf({L::Position, L::Money}),
        Matcher::AnyOf({L::Name, L::Blocked}),
        Matcher::AllOf({L::Position}).NoneOf({L::Blocked}),
    };
    // Asks for the groups while the context is still empty, so their members come from the changes
    // below and not from a first fill.
    for (const Matcher& m : matchers) ctx.GetGroup(m);

    std::mt19937 rng(12345);
    // Gives 0 to n - 1, so pick(5) gives 0 to 4; n must be above zero because of the remainder.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Returns null for an empty context, which also keeps pick from dividing by zero; the cases in
    // change test for it.
    auto randomLive = [&]() -> TestEntity* {
        if (ctx.count() == 0) return nullptr;
        auto all = ctx.GetEntities();
        return all[static_cast<size_t>(pick(static_cast<int>(all.size())))];
    };

    struct Meddler : IAnyMoneyListener, IMoneyListener, IAnyPositionRemovedListener {
        std::function<void()> act;
        void OnAnyMoney(TestEntity&, long long) override { act(); }
        void OnMoney(TestEntity&, long long) override { act(); }
        void OnAnyPositionRemoved(TestEntity&) override { act(); }
    } meddler;
    // Counts the callbacks and the steps from case 8 that are now on the call stack.
    int nestedDepth = 0;
    int nestedSteps = 0;
    int callbacks = 0;
    std::function<void()> change = [&] {
        TestEntity* e = randomLive();
        switch (pick(9)) {
            case 0: {
                TestEntity& made = ctx.CreateEntity();
                made.AddMoney(pick(100));
                if (pick(2) == 0) made.AddPosition({pick(5), pick(5)}, pick(3));
                if (pick(4) == 0) made.AddAnyMoneyListener(&meddler);
                if (pick(4) == 0) made.AddMoneyListener(&meddler);
                if (pick(6) == 0) made.AddAnyPositionRemovedListener(&meddler);
                break;
            }
            case 1:
                if (e) e->Destroy();
                break;
            case 2:
                if (e) e->ReplaceMoney(pick(100));
                break;
            case 3:
                if (e) e->ReplacePosition({pick(5), pick(5)}, pick(3));
                break;
            case 4:
                if (e && e->HasComponent(L::Position)) e->RemovePosition();
                break;
            case 5:
                if (e) e->isBlocked(!e->isBlocked());
                break;
            case 6:
                if (e) e->ReplaceName(std::to_string(pick(10)));
                break;
            case 7:
                if (e && e->hasMoney()) e->RemoveMoney();
                break;
            case 8:
                // From the top level the depth goes 0 to 1 and the step is not counted as nested.
                // From a callback of an ordinary step it goes 1 to 2 and is counted. Callbacks of
                // a step begun here run at depth 2 or more, so they start no further step.
                if (nestedDepth < 2 && pick(3) == 0) {
                    ++nestedDepth;
                    nestedSteps += nestedDepth > 1 ? 1 : 0;
                    step.Execute();
                    --nestedDepth;
                }
                break;
        }
    };
    meddler.act = [&] {
        ++callbacks;
        // Raised before change, so that case 8 can tell it runs inside a callback.
        ++nestedDepth;
        if (pick(3) == 0) change();
        --nestedDepth;
    };

    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 8; ++i) change();
        step.Execute();

        const auto live = ctx.GetEntities();
        for (const Matcher& m : matchers) {
            std::set<Entity*> scanned;
            for (Entity* e : live) {
                if (m.Matches(*e)) scanned.insert(e);
            }
            const auto members = ctx.GetGroup(m).GetEntities();
            ASSERT_EQ(std::set<Entity*>(members.begin(), members.end()), scanned)
                << m.ToString() << " round " << round;
        }
        std::map<std::pair<int, int>, size_t> byCell;
        for (Entity* e : live) {
            if (!e->HasComponent(L::Position)) continue;
            const Point p = static_cast<TestEntity*>(e)->position().value;
            ++byCell[{p.x, p.y}];
            ASSERT_TRUE(index.GetEntities(p).contains(static_cast<TestEntity*>(e)));
            ASSERT_TRUE(e->isRetainedBy(&index));
        }
        // Positions are drawn with pick(5), so these 25 cells are all there are. The map's
        // operator[] yields 0 for a cell without entities, so the index must be empty there too.
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y)
                ASSERT_EQ(index.GetEntities({x, y}).size(), (byCell[{x, y}])) << round;
        }
        for (Entity* e : live) ASSERT_TRUE(e->isEnabled());
    }
    EXPECT_GT(callbacks, 100) << "listeners must have had the chance to meddle";
    EXPECT_GT(nestedSteps, 5) << "some steps must have started inside a callback";
}

}  // namespace
}  // namespace vh::ecs::test
