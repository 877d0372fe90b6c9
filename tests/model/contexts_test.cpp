// Contexts: the shared instance, construction order and the entity indices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_test_support.h"

namespace vh {
namespace {

using test::fakeRow;
using test::ModelTest;

// Works on the process-wide instance directly and so does not use the ModelTest fixture. Releasing
// hands ownership to the caller, and the next sharedInstance call builds a new set of contexts.
TEST(SharedContexts, BuiltOnceAndFreshAfterRelease) {
    Contexts& first = Contexts::sharedInstance();
    EXPECT_EQ(&Contexts::sharedInstance(), &first);
    first.game().CreateEntity().AddGold(1);

    std::unique_ptr<Contexts> retired = Contexts::releaseSharedInstance();
    EXPECT_EQ(retired.get(), &first);
    EXPECT_FALSE(Contexts::hasSharedInstance());
    EXPECT_EQ(retired->game().count(), 1u);  // discarded as it is, nothing destroyed

    Contexts& next = Contexts::sharedInstance();
    EXPECT_EQ(next.game().count(), 0u);
    // Numbering starts again at 0, although the retired game context had already created an
    // entity.
    EXPECT_EQ(next.game().CreateEntity().creationIndex(), 0);
    EXPECT_TRUE(GetEntitiesWithPosition(next.game(), Point(0, 0)).empty());
    // The returned pointer is dropped at once, which deletes the second instance. This leaves no
    // shared state behind for tests that run later in the same process.
    Contexts::releaseSharedInstance();
}

TEST_F(ModelTest, AllContextsInConstructionOrder) {
    std::vector<std::string> names;
    for (ecs::Context* c : contexts.allContexts()) names.push_back(c->ToString());
    EXPECT_EQ(names, (std::vector<std::string>{"Economic", "Events", "Game", "Input", "Other"}));
    EXPECT_EQ(contexts.events().totalComponents(), 0);
    // The Events context has no component types, yet it can still create entities. The printed
    // form shows the creation index and an empty component list.
    EXPECT_EQ(contexts.events().CreateEntity().ToString(), "Entity_0()");
}

// One entity is made in each of two contexts before the reset. Without the restart of numbering,
// the entity created afterwards in the game context would get index 1.
TEST_F(ModelTest, ResetEmptiesEveryContextAndRestartsNumbering) {
    game.CreateEntity();
    other.CreateEntity();
    contexts.Reset();
    EXPECT_EQ(game.count(), 0u);
    EXPECT_EQ(other.count(), 0u);
    EXPECT_EQ(game.CreateEntity().creationIndex(), 0);
}

TEST_F(ModelTest, PositionIndexFollowsReplaceRemoveAndDestroy) {
    const auto* alpha = fakeRow<GStation>(0);
    const auto* beta = fakeRow<GStation>(1);
    GameEntity& cell = game.CreateEntity();
    GameEntity& building = game.CreateEntity();
    cell.AddPosition(Point(1, 2), alpha);
    building.AddPosition(Point(1, 2), beta);  // the station is no part of the key

    // Both lookups are held by reference for the rest of the test. A set must therefore stay in
    // place while entities enter and leave it and while other keys are looked up.
    const auto& here = GetEntitiesWithPosition(game, Point(1, 2));
    EXPECT_EQ(here.entities(), (std::vector<GameEntity*>{&cell, &building}));
    // Looking up a point that no entity has used gives an empty set that is already tied to its
    // key, so the later move to (5, 5) appears in it.
    const auto& empty = GetEntitiesWithPosition(game, Point(5, 5));
    EXPECT_TRUE(empty.empty());

    building.ReplacePosition(Point(5, 5), beta);
    EXPECT_EQ(here.entities(), std::vector<GameEntity*>{&cell});
    EXPECT_EQ(empty.entities(), std::vector<GameEntity*>{&building});  // the set follows later changes

    // An entity can leave the index in two ways, by losing its position or by being destroyed, and
    // each one must empty its set.
    building.RemovePosition();
    cell.Destroy();
    EXPECT_TRUE(here.empty());
    EXPECT_TRUE(empty.empty());
}

// Every index is checked with a key that is present, and the store and goal indices also with one
// that is not: an unknown key gives an empty set and does not throw.
TEST_F(ModelTest, RowAndTextKeys) {
    const auto* store = fakeRow<GStore>(2);
    OtherEntity& bought = other.CreateEntity();
    bought.AddStore(store);
    EXPECT_EQ(GetEntitiesWithStore(other, store).size(), 1u);
    EXPECT_TRUE(GetEntitiesWithStore(other, fakeRow<GStore>(3)).empty());

    OtherEntity& goal = other.CreateEntity();
    goal.AddGoal("Build_Ships");
    EXPECT_EQ(GetEntitiesWithGoal(other, "Build_Ships").size(), 1u);
    EXPECT_TRUE(GetEntitiesWithGoal(other, "build_ships").empty());  // case counts

    const auto* type = fakeRow<GBuildingType>(4);
    game.CreateEntity().AddBuildingType(type);
    game.CreateEntity().AddBuildingType(type);
    // The key is not unique, so two entities sharing a building type are both found.
    EXPECT_EQ(GetEntitiesWithBuildingType(game, type).size(), 2u);

    const auto* research = fakeRow<GResearch>(5);
    game.CreateEntity().AddResearch(research);
    EXPECT_EQ(GetEntitiesWithResearch(game, research).size(), 1u);
    const auto* station = fakeRow<GStation>(6);
    // The lookup takes the station row alone; the bool stored next to it is not part of the query.
    game.CreateEntity().AddStation(station, true);
    EXPECT_EQ(GetEntitiesWithStation(game, station).size(), 1u);
}

}  // namespace
}  // namespace vh
