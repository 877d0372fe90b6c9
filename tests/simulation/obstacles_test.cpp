// Obstacle removal: strikes by advertisement and tool, the remove-all item, and engineers who
// work on an obstacle and strike it once their time is up.
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "platform/log.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

// Tallies walk events by their flag: true counts as an engineer leaving, false as one coming back.
// The entities passed along are ignored, so the counts cover the whole level.
struct Walks : IAnyEngineerSentEventListener {
    int forward = 0;
    int back = 0;
    void OnAnyEngineerSentEvent(GameEntity&, const GameEntityRef&, const GameEntityRef&, bool f) override {
        ++(f ? forward : back);
    }
};

// A level with one obstacle on the cell at (6, 6), its maximum set equal to its starting hp. The
// walk listener sits on an entity of its own and is attached before any command, so it hears every
// trip.
struct Quarry {
    explicit Quarry(int hp, int tools = 0) {
        h.contexts.game().SetTools(tools);
        h.contexts.game().CreateEntity().AddAnyEngineerSentEventListener(&walks);
        rock = h.logic.GetCell(Point(6, 6));
        rock->AddObstacle(hp, hp);
    }
    GameEntity* hireEngineers() { return h.build("Engineers1", Point(0, 0)); }
    // Reads 0 once the obstacle component is gone, which lets the case tables write a destroyed
    // obstacle as hp 0.
    int hp() { return rock->hasObstacle() ? rock->obstacle().hp : 0; }
    int tools() { return h.contexts.game().tools().value; }
    const EngineersComponent& engineers() { return h.contexts.game().engineers(); }

    LevelHarness h;
    Walks walks;
    GameEntity* rock = nullptr;
};

TEST(ObstacleRemoval, EachTypeStrikesAsPaidFor) {
    struct Case {
        const char* name;
        RemoveObstacleType type;
        int tools;
        int hpAfter;  // 0: destroyed
        int toolsAfter;
    };
    // From 4 hp, one strike leaves 3. A tool strike also takes one tool (2 becomes 1), and with
    // none left neither number moves. Removing all goes from 4 to 0 in a single command and needs
    // no tools.
    const Case cases[] = {
        {"advertisement", RemoveObstacleType::Ad, 0, 3, 0},
        {"tool", RemoveObstacleType::Paid, 2, 3, 1},
        {"tool, none left", RemoveObstacleType::Paid, 0, 4, 0},
        {"remove all", RemoveObstacleType::RemoveAll, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quarry q(4, c.tools);
        q.h.logic.PlayerRemoveObstacle(*q.rock, c.type);
        EXPECT_EQ(q.hp(), c.hpAfter);
        EXPECT_EQ(q.rock->hasDestroyedObstacle(), c.hpAfter == 0);
        EXPECT_EQ(q.tools(), c.toolsAfter);
        // The command entity must already be used up when the call returns; one left behind could
        // strike again in a later step.
        EXPECT_TRUE(q.h.contexts.input().GetEntities().empty());
    }
}

// Counts 4, 3, 2, 1, 0: the obstacle must still be there before each strike and gone after the
// fourth. The fifth strike then finds no obstacle component and must leave the destroyed one's
// total at 4.
TEST(ObstacleRemoval, LargeObstacleNeedsFourStrikes) {
    Quarry q(4);
    for (int strike = 1; strike <= 4; ++strike) {
        ASSERT_TRUE(q.rock->hasObstacle()) << strike;
        q.h.logic.PlayerRemoveObstacle(*q.rock, RemoveObstacleType::Ad);
    }
    EXPECT_FALSE(q.rock->hasObstacle());
    EXPECT_EQ(q.rock->destroyedObstacle().totalHp, 4);
    q.h.logic.PlayerRemoveObstacle(*q.rock, RemoveObstacleType::Ad);
    EXPECT_EQ(q.rock->destroyedObstacle().totalHp, 4) << "a destroyed obstacle is left alone";
}

TEST(EngineerJobs, OneJobIsOneStrikeAfterTheWorkingTime) {
    struct Case {
        int hp;
        int hpAfter;
    };
    for (const Case& c : {Case{1, 0}, Case{4, 3}}) {
        SCOPED_TRACE(c.hp);
        Quarry q(c.hp);
        ASSERT_NE(q.hireEngineers(), nullptr);
        const int crew = q.engineers().maxFree;
        ASSERT_GT(crew, 0);
        q.h.logic.PlayerRemoveObstacle(*q.rock, RemoveObstacleType::Worker);
        EXPECT_EQ(q.engineers().free, crew - 1);
        EXPECT_EQ(q.walks.forward, 1);
        const double work = q.h.proto("Engineers1").buildingProto().lifetimeSeconds;
        // The step that sends the engineer does not shorten the timer, so the full working time is
        // still left here. The step count below relies on that.
        EXPECT_DOUBLE_EQ(q.h.entities.getTimerLeftSeconds(*q.rock, -1), work);
        EXPECT_TRUE(q.h.contexts.game().GetGroup(GameMatcher::EngineerSentEvent()).count() == 0)
            << "walk events end with their step";

        // Counts in steps of half a second and stops one short: a working time of 10 seconds would
        // give 20 - 1 = 19 steps with the obstacle untouched, and the next single step brings the
        // strike.
        q.h.step(static_cast<int>(work / 0.5) - 1);
        EXPECT_EQ(q.hp(), c.hp);
        q.h.step();
        EXPECT_EQ(q.hp(), c.hpAfter);
        EXPECT_EQ(q.engineers().free, crew);
        EXPECT_EQ(q.walks.back, 1) << "the engineer comes back once";
        EXPECT_FALSE(q.rock->hasTimer());
        // Further steps with the timer gone must not report the same return again.
        q.h.step(2);
        EXPECT_EQ(q.walks.back, 1);
    }
}

TEST(EngineerJobs, NoneIsSentWithoutAFreeOneOrTwiceToOneObstacle) {
    struct Case {
        const char* name;
        bool building;
        int free;
        const char* logged;
    };
    const Case cases[] = {
        {"no engineers building", false, 0, "no engineers building"},
        {"all engineers busy", true, 0, "no free engineer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quarry q(4);
        if (c.building) {
            q.hireEngineers();
            // Sets the free count to zero but keeps the crew size, so the building exists and the
            // refusal can come only from nobody being free.
            q.h.contexts.game().ReplaceEngineers(c.free, q.engineers().maxFree);
        }
        LogCapture log;
        q.h.logic.PlayerRemoveObstacle(*q.rock, RemoveObstacleType::Worker);
        EXPECT_FALSE(q.rock->hasTimer());
        EXPECT_EQ(q.walks.forward, 0);
        EXPECT_TRUE(log.contains(LogLevel::Warning, c.logged));
        if (c.building) {
            EXPECT_EQ(q.engineers().free, c.free);
        }
    }

    // The second half orders the same obstacle twice. The timer from the first order marks the
    // obstacle as taken, and the free count is read after that order, so an unchanged count shows
    // the second took nobody.
    Quarry q(4);
    q.hireEngineers();
    q.h.logic.PlayerRemoveObstacle(*q.rock, RemoveObstacleType::Worker);
    const int free = q.engineers().free;
    LogCapture log;
    q.h.logic.PlayerRemoveObstacle(*q.rock, RemoveObstacleType::Worker);
    EXPECT_TRUE(log.contains(LogLevel::Error, "can't send eng already has timer"));
    EXPECT_EQ(q.engineers().free, free);
    EXPECT_EQ(q.walks.forward, 1);
}

TEST(ObstacleRemoval, RemovedOrVanishedTargetIsSkipped) {
    Quarry q(4, 1);
    q.rock->isRemoved(true);
    q.h.logic.PlayerRemoveObstacle(*q.rock, RemoveObstacleType::Paid);
    EXPECT_EQ(q.hp(), 4);
    EXPECT_EQ(q.tools(), 1);

    // Queues the command by hand, because its target has to disappear between the request and the
    // step that handles it. The reference then points to a destroyed entity, and the one tool must
    // not be spent on it.
    GameEntity& gone = q.h.contexts.game().CreateEntity();
    InputEntity& e = q.h.contexts.input().CreateEntity();
    e.AddInputRemoveObstacle(RemoveObstacleType::Paid);
    e.AddInputTargetEntity(GameEntityRef(gone));
    e.isApplyReward(true);
    gone.Destroy();
    q.h.step();
    EXPECT_EQ(q.tools(), 1);
}

}  // namespace
}  // namespace vh
