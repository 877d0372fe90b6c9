// Build, extend and erase commands through MapLogic's entry points.
#include <gtest/gtest.h>

#include <vector>

#include "commands_level.h"
#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/map_logic.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;
using test::MapLevel;

// Counts the live buildings of one row. Entities flagged as removed are passed over even if the
// group still holds them, and rows are matched by address, which works because GBuilding::get
// returns the same object for an id each time.
int buildingsOf(LevelHarness& h, const char* id) {
    int n = 0;
    for (ecs::Entity* raw : h.contexts.game().GetGroup(GameMatcher::Building())) {
        auto* e = static_cast<GameEntity*>(raw);
        n += !e->isRemoved() && e->building().data == &GBuilding::get(id) ? 1 : 0;
    }
    return n;
}

// Offices earn nothing themselves, so the money left is exactly what the command charged.
TEST(BuildCommand, ChargesPerPositionWhileTheMoneyLasts) {
    struct Case {
        double money;
        int built;
        double left;
        bool warned;
    };
    // An Office1 costs 300 and positions are paid for one at a time, so a command can be carried
    // out in part: 700 pays for two and leaves 100. Having exactly the price is enough, as 900 for
    // three shows.
    const Case cases[] = {
        {700, 2, 100, true},  // two of three, a warning for the third
        {900, 3, 0, false},   // exactly the cost of all three
        {899, 2, 299, true},  // one unit short of the third
        {299, 0, 299, true},  // nothing affordable
    };
    for (const Case& c : cases) {
        LevelHarness h({.money = c.money});
        LogCapture log;
        h.logic.PlayerBuild(GBuilding::get("Office1"), {Point(1, 1), Point(3, 1), Point(5, 1)});
        EXPECT_EQ(buildingsOf(h, "Office1"), c.built) << c.money;
        EXPECT_EQ(h.money(), EngNotation(c.left, 0)) << c.money;
        EXPECT_EQ(log.contains(LogLevel::Warning, "not enough money for build"), c.warned) << c.money;
        EXPECT_EQ(h.contexts.input().GetEntities().size(), 0u) << "the command lives one step";
    }
}

TEST(BuildCommand, RefusedPlacementsCostNothing) {
    LevelHarness h({.money = 20000});
    h.logic.PlayerBuild(GBuilding::get("Office1"), Point(2, 2));
    // The price of the first office, 20000 - 300, is the baseline that the refused placement below
    // must leave untouched.
    ASSERT_EQ(h.money(), EngNotation(19700, 0));
    LogCapture log;
    // Occupied cell, then a second refiller on the same station.
    h.logic.PlayerBuild(GBuilding::get("Office1"), Point(2, 2));
    EXPECT_EQ(h.money(), EngNotation(19700, 0));
    h.logic.PlayerBuild(GBuilding::get("Refiller1"), {Point(4, 4), Point(6, 6)});
    EXPECT_EQ(buildingsOf(h, "Refiller1"), 1);
    // Both positions came in one command, yet only the refiller that was placed is paid for.
    EXPECT_EQ(h.money(), EngNotation(19700, 0) - GBuilding::get("Refiller1").cost);
    EXPECT_TRUE(log.contains(LogLevel::Error, "cant build second reffiler"));
}

TEST(BuildCommand, PositionWithoutACellIsLoggedAndSkipped) {
    LevelHarness h({.money = 1000});
    LogCapture log;
    // The position with no cell comes first on purpose: the office at (1, 1) is built only if the
    // command carries on after the error, and 1000 - 300 = 700 shows that the bad position was
    // free.
    h.logic.PlayerBuild(GBuilding::get("Office1"), {Point(50, 50), Point(1, 1)});
    EXPECT_TRUE(log.contains(LogLevel::Error, "entities as position = 0"));
    EXPECT_EQ(buildingsOf(h, "Office1"), 1);
    EXPECT_EQ(h.money(), EngNotation(700, 0));
}

TEST(BuildCommand, UnavailableRowIsIgnoredAndNewBuildingsAreFlagged) {
    LevelHarness h({.money = 1000});
    GameEntity& proto = h.proto("Office1");
    // Copied by value, so the fields handed back below do not refer to the component while it is
    // being replaced. Only the last argument, the availability flag, is set by the test.
    const BuildingProtoComponent p = proto.buildingProto();
    proto.ReplaceBuildingProto(p.data, p.isUnlocked, p.baseLifetimeSeconds, p.lifetimeSeconds, p.production,
                               p.warehouse, false);
    h.logic.PlayerBuild(GBuilding::get("Office1"), Point(1, 1));
    EXPECT_EQ(h.money(), EngNotation(1000, 0));
    EXPECT_EQ(buildingsOf(h, "Office1"), 0);

    // Another row still builds in the same level, so the refusal above belongs to Office1's
    // prototype alone.
    h.logic.PlayerBuild(GBuilding::get("Battery1"), Point(1, 1));
    GameEntity* b = h.logic.GetBuildingEntityAt(Point(1, 1));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isNew());
}

TEST(BuildCommand, TheUniqueTrainIsReplacedInPlace) {
    MapLevel level;
    level.setMoney(200000);
    GameEntity* train = level.logic.getTrainEntity();
    ASSERT_NE(train, nullptr);
    ASSERT_FALSE(train->hasBuilding());
    // The level starts with a train entity that has no building. Both purchases must fill in that
    // same entity, so this count has to be unchanged at the end and the train pointer stays valid
    // throughout.
    const size_t entities = level.contexts.game().GetEntities().size();

    level.logic.PlayerBuild(GBuilding::get("Train1"), Point(0, 0));
    EXPECT_EQ(level.logic.getTrainEntity(), train);
    EXPECT_EQ(train->building().data, &GBuilding::get("Train1"));
    EXPECT_TRUE(train->isNew());
    EXPECT_EQ(level.contexts.economic().xEnergyBankEntity()->energy().maxValue, EngNotation(2, 3) * 10.0);
    EXPECT_EQ(level.money(), EngNotation(199500, 0));
    EXPECT_EQ(level.buildingAt(Point(0, 0)), nullptr) << "the position is not used";

    level.logic.PlayerBuild(GBuilding::get("Train2"), Point(0, 0));
    EXPECT_EQ(train->building().data, &GBuilding::get("Train2"));
    // The bank's limit follows the train now in place; nothing of the Train1 limit is added to it.
    EXPECT_EQ(level.contexts.economic().xEnergyBankEntity()->energy().maxValue, EngNotation(2, 6));
    EXPECT_EQ(level.money(), EngNotation(99500, 0));
    EXPECT_EQ(level.contexts.game().GetEntities().size(), entities);
}

TEST(ExtendCommand, UsesOnePlatePerCellWhilePlatesLast) {
    LevelHarness h;
    GameContext& game = h.contexts.game();
    game.ReplacePlates(2);
    // (12, 0) borders the station; (30, 30) borders nothing.
    h.logic.PlayerExtendMap({Point(30, 30), Point(12, 0), Point(13, 0)});
    EXPECT_EQ(game.plates().value, 0);
    GameEntity* lonely = h.logic.GetCell(Point(30, 30));
    GameEntity* joined = h.logic.GetCell(Point(12, 0));
    ASSERT_NE(lonely, nullptr);
    ASSERT_NE(joined, nullptr);
    // A cell that touches no station is still created and still uses up a plate; it just belongs
    // to no station.
    EXPECT_EQ(lonely->position().station, nullptr);
    EXPECT_EQ(joined->position().station, &h.station());
    EXPECT_TRUE(joined->cell().purchased);
    // Plates are spent in the order of the list, so the first two positions take both. (13, 0)
    // lies next to the new cell at (12, 0), so it is the lack of plates that keeps it out, not its
    // place.
    EXPECT_EQ(h.logic.GetCell(Point(13, 0)), nullptr);
    EXPECT_TRUE(h.logic.CanBuildAtPosition(Point(12, 0), MapLogic::BuildingEraseMode::None));
}

TEST(EraseCommand, ConverterBetweenTwoShipsLeavesBothUnlinked) {
    LevelHarness h;
    GameEntity* left = h.build("Ship1", Point(1, 1), 0, 100);
    GameEntity* right = h.build("Ship1", Point(3, 1), 0, 100);
    // The converter comes last and sits between the ships, so building it must link ships that
    // were already standing. The next erase test builds in the opposite order.
    GameEntity* converter = h.build("OreConverter1", Point(2, 1));
    ASSERT_TRUE(left && right && converter);
    ASSERT_EQ(left->linkedBuildings().entities->size(), 1u);
    ASSERT_TRUE(left->ship().effectiveProduction.isNotZero());

    // The same cell is listed twice, so erasing a position that this command has already emptied
    // must do no harm.
    h.logic.PlayerErase({Point(2, 1), Point(2, 1)});
    EXPECT_TRUE(converter->isRemoved());
    EXPECT_EQ(h.logic.GetBuildingEntityAt(Point(2, 1)), nullptr);
    for (GameEntity* ship : {left, right}) {
        EXPECT_TRUE(ship->linkedBuildings().entities->empty());
        EXPECT_TRUE(ship->ship().effectiveProduction.isZero());
    }
}

TEST(EraseCommand, ShipLeavesItsConverterWithoutSupply) {
    LevelHarness h;
    GameEntity* converter = h.build("OreConverter1", Point(2, 1));
    GameEntity* ship = h.build("Ship1", Point(1, 1), 0, 100);
    ASSERT_TRUE(converter && ship);
    // Checked before the erase, so that the zero below can only come from losing the one ship that
    // supplies the converter.
    ASSERT_TRUE(converter->factory().productionPerSecond.isNotZero());
    h.logic.PlayerErase({Point(1, 1)});
    EXPECT_TRUE(converter->linkedBuildings().entities->empty());
    EXPECT_TRUE(converter->factory().productionPerSecond.isZero());
}

TEST(EraseCommand, EngineersAndRefillerTakeTheirWorkWithThem) {
    LevelHarness h({.money = 10000});
    h.logic.PlayerBuild(GBuilding::get("Engineers1"), Point(1, 1));
    h.logic.PlayerBuild(GBuilding::get("Refiller1"), Point(3, 3));
    ASSERT_TRUE(h.entities.hasRefillerAtStation(&h.station()));
    GameEntity* rock = h.logic.GetCell(Point(6, 6));
    rock->AddObstacle(4, 4);
    // Puts a 100-second job on the rock, held as a timer on the rock's own entity and not on the
    // engineers' building. Erasing that building therefore has to reach out to the rock and cancel
    // the timer.
    h.entities.SendEngineerSec(*rock, 100);
    ASSERT_TRUE(rock->hasTimer());

    h.logic.PlayerErase({Point(1, 1), Point(3, 3)});
    EXPECT_FALSE(rock->hasTimer());
    EXPECT_FALSE(h.entities.hasRefillerAtStation(&h.station()));
}

TEST(EraseCommand, EmptyCellOnlyLogsThePosition) {
    LevelHarness h;
    LogCapture log;
    h.logic.PlayerErase({Point(4, 4)});
    EXPECT_TRUE(log.contains(LogLevel::Info, "destroy building at"));
    EXPECT_TRUE(log.errors().empty());
    // The one entity left is the cell itself: erasing takes away what stands on a cell, never the
    // cell, so the place can still be built on.
    EXPECT_EQ(GetEntitiesWithPosition(h.contexts.game(), Point(4, 4)).size(), 1u);
    EXPECT_TRUE(h.logic.isCellReady4Building(Point(4, 4)));
}

TEST(EraseCommand, NeighboursLoseTheirBonus) {
    LevelHarness h;
    GameEntity* a = h.build("Energy1", Point(1, 1));
    ASSERT_NE(h.build("Energy1", Point(2, 1)), nullptr);
    ASSERT_EQ(a->buildingNeighbour().count, 1);
    h.logic.PlayerErase({Point(2, 1)});
    // The count on the surviving building must already be right when PlayerErase returns, since
    // the test runs no further step before reading it.
    EXPECT_EQ(a->buildingNeighbour().count, 0);
}

}  // namespace
}  // namespace vh
