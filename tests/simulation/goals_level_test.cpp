/*
 * Plays map levels step by step and checks when goals complete, what a completed level saves and
 * opens, and when ascension is offered. The tests change money or buildings, or mark goals as
 * completed directly, and then step the level so that its systems work out the new state. Results
 * are read back from the goal and level entities and the game context, so a step has to lie
 * between a change and the check of its effect. The ascension tests also change a shared design
 * row, and put its old value back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_level.h"
#include "data/design_data.h"
#include "simulation/systems/goal_system.h"

namespace vh {
namespace {

using test::MapLevel;

// A missing or duplicated id throws here, which ends the test at the lookup instead of at a later,
// less clear check.
OtherEntity& goal(MapLevel& level, const std::string& id) {
    const auto& set = GetEntitiesWithGoal(level.contexts.other(), id);
    if (set.size() != 1) throw std::runtime_error("no single goal " + id);
    return *set[0];
}

// Collects cells in map order and may return fewer than asked for, so the caller has to check the
// size. Once enough are found, the size test comes first and spares the remaining cells the
// readiness check.
std::vector<Point> readyCells(MapLevel& level, size_t count) {
    std::vector<Point> out;
    for (const StationInfo& st : level.map->stations)
        for (const CellData& c : st.cells)
            if (out.size() < count && level.logic.isCellReady4Building(c.pos)) out.push_back(c.pos);
    return out;
}

// Counts the records the save system hands out instead of writing them.
struct SaveCounter {
    explicit SaveCounter(MapLevel& level) {
        // The handler keeps this counter's address, so the counter must not be copied or moved
        // away and has to live through every step that may save.
        level.logic.saveHandler = [this](const std::shared_ptr<PlayerSave>&) { ++saves; };
    }
    int saves = 0;
};

TEST(Goals, CreditsGoalCompletesInTheStepMoneyReachesIt) {
    MapLevel level("level0");
    OtherEntity& credits = goal(level, "level0_credits");

    // Just short of the goal's total, which is 3 × 10³ = 3000; reaching the total exactly is
    // enough to complete it.
    level.setMoney(2999.9);
    level.step();
    EXPECT_FALSE(credits.isCompleted());
    EXPECT_EQ(credits.goalState().current, EngNotation(2999.9, 0));
    EXPECT_EQ(credits.goalState().total, EngNotation(3, 3));

    level.setMoney(3000);
    level.step();
    EXPECT_TRUE(credits.isCompleted());

    // Spending afterwards never reopens it.
    level.setMoney(0);
    level.step();
    EXPECT_TRUE(credits.isCompleted());
    EXPECT_EQ(credits.goalState().current, EngNotation(3, 3)) << "a completed goal keeps its last progress";
}

TEST(Goals, TheUnbuiltTrainAndRemovedBuildingsDoNotCount) {
    MapLevel level("level0");
    level.setMoney(1e7);
    level.services.entity.applyResearch(GResearch::get("Ship1"));
    OtherEntity& train = goal(level, "level0_train");
    OtherEntity& platforms = goal(level, "level0_platforms");

    // The train's entity exists from level creation on, with its kind but without a building.
    ASSERT_NE(level.logic.getTrainEntity(), nullptr);
    // A second goal that asks for the kind and not for a particular building. The waiting train
    // entity already has that kind, so counting by kind alone would complete this goal too early.
    OtherEntity& anyTrain = level.contexts.other().CreateEntity();
    anyTrain.AddGoal("any_train");
    anyTrain.AddGoalBuildingType(&GBuildingType::get("train"), 1);
    level.step(3);
    EXPECT_FALSE(train.isCompleted());
    EXPECT_FALSE(anyTrain.isCompleted());
    EXPECT_EQ(anyTrain.goalState().current, EngNotation::zero);

    // Four platforms were built, one of them erased (and never destroyed: no view runs here).
    const std::vector<Point> cells = readyCells(level, 5);
    // Stops the test before the iterator range and the indexes up to 4 below could run past a
    // shorter list.
    ASSERT_EQ(cells.size(), 5u);
    level.logic.PlayerBuild(GBuilding::get("Ship1"), std::vector<Point>(cells.begin(), cells.begin() + 3));
    level.logic.PlayerErase({cells[0]});
    level.logic.PlayerBuild(GBuilding::get("Ship1"), cells[3]);
    // Three built, one erased and one more built leave 3, which is not enough. The fifth cell
    // below brings the count to 4 and completes the goal.
    level.step();
    EXPECT_FALSE(platforms.isCompleted()) << "an erased platform waiting for its view is gone";
    EXPECT_EQ(platforms.goalState().current, EngNotation(3, 0));

    level.logic.PlayerBuild(GBuilding::get("Ship1"), cells[4]);
    level.logic.PlayerBuild(GBuilding::get("Train1"), Point(0, 0));
    level.step();
    EXPECT_TRUE(platforms.isCompleted());
    EXPECT_TRUE(train.isCompleted());
    EXPECT_TRUE(anyTrain.isCompleted());
}

TEST(Goals, ACompletedLevelSavesOnceAndOpensTheNextLevel) {
    struct Case {
        const char* level;
        int savesOnCompletion;
    };
    // The last level has nothing to open: its completion saves nothing.
    for (const Case& c : {Case{"level0", 1}, Case{"level2", 0}}) {
        SCOPED_TRACE(c.level);
        MapLevel level(c.level);
        SaveCounter counter(level);
        // The flags are set by hand, so no goal completes during a step and adds a save of its
        // own; what is counted belongs to the level.
        for (ecs::Entity* raw : level.contexts.other().GetGroup(OtherMatcher::Goal()))
            static_cast<OtherEntity*>(raw)->isCompleted(true);
        // Many steps rather than one, so that a save repeated in each step would show in the
        // count.
        level.step(20);
        EXPECT_EQ(counter.saves, c.savesOnCompletion) << "a level that stays completed saves no more";

        OtherEntity* current = level.contexts.other().currentMapLevelEntity();
        EXPECT_TRUE(current->isCompleted());
        // The last level has no successor, so this check applies to level0 only.
        if (const GLevel* next = level.level->next) {
            EXPECT_TRUE(linkedEntity<OtherEntity>(next->levelEntity)->isAvailable());
        }
    }
}

TEST(Goals, OneOpenGoalKeepsTheLevelOpen) {
    MapLevel level("level0");
    SaveCounter counter(level);
    // Enough for the credits goal of 3000 while the other goals stay open. Completing a single
    // goal saves too, hence the one save although the level is not done.
    level.setMoney(5000);
    level.step();
    EXPECT_EQ(counter.saves, 1) << "the goal completed in this step";
    EXPECT_FALSE(level.contexts.other().currentMapLevelEntity()->isCompleted());
    EXPECT_FALSE(linkedEntity<OtherEntity>(GLevel::get("level1").levelEntity)->isAvailable());
}

TEST(Goals, AscensionIsAvailableWhileTheLevelIsDoneAndBelowItsAscension) {
    MapLevel level("level1");
    GLevel& row = GLevel::get("level1");
    // The row is shared design data and outlives the level, so the old value is kept to be put
    // back at the end.
    const int saved = row.ascension;
    row.ascension = 1;
    GameContext& game = level.contexts.game();

    level.step();
    EXPECT_FALSE(game.ascensionAvailable().value) << "goals still open";

    for (ecs::Entity* raw : level.contexts.other().GetGroup(OtherMatcher::Goal()))
        static_cast<OtherEntity*>(raw)->isCompleted(true);
    level.step();
    EXPECT_TRUE(game.ascensionAvailable().value);

    // The ascension raises the count from 0 to 1, which equals the row's value. The availability
    // flag is looked at after another step, which brings it up to date.
    level.logic.PlayerAscension();
    level.step();
    EXPECT_EQ(level.contexts.other().ascension().value, 1);
    EXPECT_FALSE(game.ascensionAvailable().value) << "the level's ascension value is reached";
    row.ascension = saved;
}

// The level's ascension is a running total: a level that allows two while the count is 0 still
// offers one ascension, and after it none however many steps go by.
TEST(Goals, ACompletedLevelOffersOneAscension) {
    MapLevel level("level1");
    GLevel& row = GLevel::get("level1");
    const int saved = row.ascension;
    // With the count at 0 there is a gap of two. After one ascension the count of 1 is still below
    // 2, so comparing the numbers alone would offer a second one.
    row.ascension = 2;
    GameContext& game = level.contexts.game();
    for (ecs::Entity* raw : level.contexts.other().GetGroup(OtherMatcher::Goal()))
        static_cast<OtherEntity*>(raw)->isCompleted(true);
    level.step();
    ASSERT_TRUE(game.ascensionAvailable().value);

    level.logic.PlayerAscension();
    level.step(3);
    EXPECT_FALSE(game.ascensionAvailable().value) << "one offer per completed level";
    // Called while nothing is on offer, this must have no effect: the count stays at 1.
    level.logic.PlayerAscension();
    level.step();
    EXPECT_EQ(level.contexts.other().ascension().value, 1);
    row.ascension = saved;
}

}  // namespace
}  // namespace vh
