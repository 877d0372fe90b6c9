// Weeds: when and where they spawn, growing up, removal and the buildings they block.
#include <gtest/gtest.h>

#include <limits>

#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/systems/weed_spawn_system.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

TEST(WeedSpawn, IntervalShrinksWithTheSquareRootOfTheOpenedArea) {
    struct Case {
        float hours;
        size_t cells;
        int seconds;
    };
    // The table follows hours * 3600 * 30 / sqrt(cells): 2 h with 100 cells is 7200 * 30 / 10 =
    // 21600 s, and with 900 cells the factor is 1, which leaves the 2 hours as they are. A result
    // too large for an int is held at its maximum.
    const Case cases[] = {
        {2, 100, 21600},
        {2, 900, 7200},
        {2, 1, 216000},
        {2, 0, 216000},  // no opened cell counts as one
        {1e9f, 1, std::numeric_limits<int>::max()},
        {0, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WeedSpawnSystem::spawnIntervalSeconds(c.hours, c.cells), c.seconds)
            << c.hours << " h " << c.cells;
    }
}

// A level whose weed spawn is already due, so the first step tries to place a weed unless a test
// removes the timer first.
struct Garden {
    explicit Garden(LevelHarness::Options options = {}) : h(options) {
        GameContext& game = h.contexts.game();
        game.SetWeedTools(0);
        game.isWeedSpawn(true);
        spawner = game.weedSpawnEntity();
        h.entities.addTimerSeconds(*spawner, 0);
    }
    // Puts a weed on the map without the spawner, so a building on that cell is not marked as
    // blocked. A negative growSeconds means no timer, while 0 is a timer that is already due.
    GameEntity& weed(Point at, int level, double growSeconds = -1) {
        GameEntity& w = h.contexts.game().CreateEntity();
        w.AddWeed(level);
        w.AddPosition(at, &h.station());
        if (growSeconds >= 0) h.entities.addTimerSeconds(w, growSeconds);
        return w;
    }
    // Weeds marked as removed are still listed while they remain in the group, so the counts in
    // the tests include them. Tests that use an index rely on the order in which the weeds were
    // made.
    std::vector<GameEntity*> weeds() {
        std::vector<GameEntity*> out;
        for (ecs::Entity* e : h.contexts.game().GetGroup(GameMatcher::Weed()))
            out.push_back(static_cast<GameEntity*>(e));
        return out;
    }
    // Sets the timer's end to the current time, which makes the next step spawn.
    void spawnNow() { spawner->ReplaceTimer(h.contexts.game().currentTime().timeSeconds); }

    LevelHarness h;
    GameEntity* spawner = nullptr;
};

TEST(WeedSpawn, YoungWeedTakesTheOnlyFreeCellAndBlocksItsBuilding) {
    // Obstacles take two of the four cells and a grown weed the third. That leaves (1, 1), where
    // the miner stands, since a building does not keep weeds off. With one choice left, the result
    // does not depend on chance.
    Garden g({.width = 2, .height = 2});
    g.h.logic.GetCell(Point(0, 0))->AddObstacle(1, 1);
    g.h.logic.GetCell(Point(0, 1))->AddObstacle(4, 4);
    g.weed(Point(1, 0), 2);
    GameEntity* miner = g.h.build("Energy1", Point(1, 1));
    ASSERT_NE(miner, nullptr);
    g.h.step();

    ASSERT_EQ(g.weeds().size(), 2u);
    // Index 0 is the weed placed by hand, so the spawned one comes second.
    GameEntity* sprout = g.weeds()[1];
    EXPECT_EQ(sprout->position().value, Point(1, 1));
    EXPECT_EQ(sprout->position().station, &g.h.station());
    EXPECT_EQ(sprout->weed().level, 1);
    EXPECT_DOUBLE_EQ(g.h.entities.getTimerLeftSeconds(*sprout, -1), GGlobal::config->weedGrowHours * 3600.0);
    EXPECT_TRUE(miner->isBlocked());
    // The interval counts all 4 opened cells, including those under obstacles.
    EXPECT_DOUBLE_EQ(g.h.entities.getTimerLeftSeconds(*g.spawner, -1),
                     WeedSpawnSystem::spawnIntervalSeconds(GGlobal::config->weedSpawnHours, 4));

    // Every cell taken: no weed, but the next spawn is still scheduled.
    g.spawnNow();
    g.h.step();
    EXPECT_EQ(g.weeds().size(), 2u);
    EXPECT_TRUE(g.spawner->hasTimer());

    // A weed being removed no longer holds its cell.
    g.weeds()[0]->isRemoved(true);
    g.spawnNow();
    g.h.step();
    ASSERT_EQ(g.weeds().size(), 3u);
    EXPECT_EQ(g.weeds()[2]->position().value, Point(1, 0));
}

TEST(WeedSpawn, NoOpenedCellSpawnsNothingAndStillSchedules) {
    Garden g({.width = 0, .height = 0});
    g.h.step();
    EXPECT_TRUE(g.weeds().empty());
    EXPECT_DOUBLE_EQ(g.h.entities.getTimerLeftSeconds(*g.spawner, -1),
                     WeedSpawnSystem::spawnIntervalSeconds(GGlobal::config->weedSpawnHours, 0));
}

TEST(WeedGrow, YoungWeedGrowsUpAndLosesItsTimer) {
    Garden g;
    // Without its timer the spawner adds no weeds to the two under test.
    g.spawner->RemoveTimer();
    GameEntity& young = g.weed(Point(2, 2), 1, 1);
    GameEntity& going = g.weed(Point(3, 3), 1, 1);
    going.isRemoved(true);
    g.h.step(2);
    EXPECT_EQ(young.weed().level, 2);
    EXPECT_FALSE(young.hasTimer());
    EXPECT_EQ(going.weed().level, 1) << "a weed being removed does not grow";
}

TEST(Pesticides, ClearEveryWeedAndStopSpawningAndGrowing) {
    Garden g;
    g.h.contexts.game().SetGold(100);
    GameEntity& grown = g.weed(Point(1, 1), 2);
    InputEntity& e = g.h.contexts.input().CreateEntity();
    // A purchase is an input entity that carries the price, the item and the reward flag. Nothing
    // happens until the step handles it.
    e.AddInputPurchasePrice(EngNotation(30, 0), BuyType::Gold);
    // The item's duration is in minutes and the component takes seconds.
    e.AddInputPurchaseStore(&GStore::get("pesticides"), GStore::get("pesticides").durationMinuts * 60, 1);
    e.isApplyReward(true);
    g.h.step();
    EXPECT_TRUE(grown.isRemoved()) << "removed in the purchase step";
    EXPECT_TRUE(WeedSpawnSystem::pesticidesInForce());
    // The spawn was due in this same step, so the pesticides must stop it at once. The one weed
    // counted is the grown one, removed but still listed.
    EXPECT_EQ(g.weeds().size(), 1u) << "nothing spawned";
    EXPECT_FALSE(g.spawner->hasTimer()) << "the spawn is not rescheduled while they last";

    GameEntity& young = g.weed(Point(2, 2), 1, 1);
    g.h.step(3);
    EXPECT_EQ(young.weed().level, 1);
    EXPECT_FALSE(young.hasTimer());
}

TEST(WeedRemoval, YoungGoesFreeGrownCostsAWeedToolUnlessPaidFor) {
    struct Case {
        int level;
        RemoveObstacleType type;
        int tools;
        bool removed;
        int toolsAfter;
    };
    // A grown weed uses up one tool for Worker and Paid alike, so 2 become 1, and with 0 it stays.
    // Ad and RemoveAll need no tool, and a young weed leaves the count alone even when Paid is
    // given with 3 in hand.
    const Case cases[] = {
        {1, RemoveObstacleType::Worker, 0, true, 0},    {1, RemoveObstacleType::Paid, 3, true, 3},
        {1, RemoveObstacleType::Ad, 0, true, 0},        {2, RemoveObstacleType::Ad, 0, true, 0},
        {2, RemoveObstacleType::RemoveAll, 0, true, 0}, {2, RemoveObstacleType::Worker, 1, true, 0},
        {2, RemoveObstacleType::Paid, 2, true, 1},      {2, RemoveObstacleType::Paid, 0, false, 0},
        {2, RemoveObstacleType::Worker, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " type " << static_cast<int>(c.type));
        Garden g;
        g.h.contexts.game().ReplaceWeedTools(c.tools);
        GameEntity* miner = g.h.build("Energy1", Point(4, 4));
        // Set by hand because Garden::weed does not block the building. The removal has to clear
        // the flag, and a refused removal has to leave it.
        miner->isBlocked(true);
        GameEntity& w = g.weed(Point(4, 4), c.level);
        g.h.logic.playerRemoveWeed(w, c.type);
        EXPECT_EQ(w.isRemoved(), c.removed);
        EXPECT_EQ(g.h.contexts.game().weedTools().value, c.toolsAfter);
        EXPECT_EQ(miner->isBlocked(), !c.removed);
    }
}

TEST(WeedRemoval, WideBuildingStaysBlockedUntilItsLastWeedGoes) {
    Garden g;
    GBuilding& row = GBuilding::get("Energy1");
    const Point size = row.size;
    row.size = Point(2, 1);
    // The row is shared by all tests in the process. The destructor puts its size back even when a
    // failed ASSERT leaves the test early; otherwise later tests would build miners two cells
    // wide.
    struct Reset {
        GBuilding& row;
        Point size;
        ~Reset() { row.size = size; }
    } reset{row, size};

    GameEntity* wide = g.h.build("Energy1", Point(0, 5));
    ASSERT_NE(wide, nullptr);
    GameEntity& left = g.weed(Point(0, 5), 1);
    GameEntity& right = g.weed(Point(1, 5), 2);
    wide->isBlocked(true);

    g.h.logic.playerRemoveWeed(left, RemoveObstacleType::Worker);
    // The building covers (0, 5) and (1, 5), and the weed on the second cell still holds it.
    EXPECT_TRUE(wide->isBlocked());
    g.h.logic.playerRemoveWeed(right, RemoveObstacleType::Paid);
    EXPECT_FALSE(right.isRemoved()) << "no weed tool";
    EXPECT_TRUE(wide->isBlocked());
    g.h.logic.playerRemoveWeed(right, RemoveObstacleType::Ad);
    EXPECT_FALSE(wide->isBlocked());
}

TEST(WeedRemoval, TargetThatIsNoWeedIsSkipped) {
    Garden g;
    // A plain map cell without a weed component. The call must log a warning and leave the entity
    // as it is.
    GameEntity* cell = g.h.logic.GetCell(Point(2, 2));
    LogCapture log;
    g.h.logic.playerRemoveWeed(*cell, RemoveObstacleType::Ad);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "!obstacleEntity.hasWeed"));
    EXPECT_FALSE(cell->isRemoved());
}

}  // namespace
}  // namespace vh
