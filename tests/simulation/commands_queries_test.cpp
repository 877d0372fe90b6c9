// MapLogic's map queries: placement by erase mode, the ring search order, obstacles by size,
// station prices and the research level.
#include <gtest/gtest.h>

#include <vector>

#include "commands_level.h"
#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/map_logic.h"
#include "simulation/ring_search.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using Mode = MapLogic::BuildingEraseMode;
using test::LevelHarness;
using test::MapLevel;

// All walks share the two rows and differ in the columns. At radius 2 the rows give 10 cells.
// Placement adds 6 for the ring's 16 distinct cells; Warehouse adds 8 and so visits the two upper
// corners twice; Obstacle and Building add 10 and visit all four corners twice. Building also
// takes the left column before the right. The order decides which of several equally near cells
// wins, so it is compared exactly.
TEST(RingSearch, WalksTheRowsBeforeTheColumns) {
    struct Case {
        RingWalk walk;
        std::vector<Point> columns;  // the cells after the ten of the two rows
    };
    const Case cases[] = {
        {RingWalk::Placement, {{2, -1}, {-2, -1}, {2, 0}, {-2, 0}, {2, 1}, {-2, 1}}},
        {RingWalk::Obstacle,
         {{2, -2}, {-2, -2}, {2, -1}, {-2, -1}, {2, 0}, {-2, 0}, {2, 1}, {-2, 1}, {2, 2}, {-2, 2}}},
        {RingWalk::Warehouse, {{2, -1}, {-2, -1}, {2, 0}, {-2, 0}, {2, 1}, {-2, 1}, {2, 2}, {-2, 2}}},
        {RingWalk::Building,
         {{-2, -2}, {2, -2}, {-2, -1}, {2, -1}, {-2, 0}, {2, 0}, {-2, 1}, {2, 1}, {-2, 2}, {2, 2}}},
    };
    const std::vector<Point> rows = {{-2, 2}, {-2, -2}, {-1, 2}, {-1, -2}, {0, 2},
                                     {0, -2}, {1, 2},   {1, -2}, {2, 2},   {2, -2}};
    for (const Case& c : cases) {
        std::vector<Point> seen;
        // A visitor that returns false keeps the walk going through the whole ring, and the walk
        // then returns false itself.
        EXPECT_FALSE(walkRing(Point(0, 0), 2, c.walk, [&](Point p) {
            seen.push_back(p);
            return false;
        }));
        std::vector<Point> expected = rows;
        expected.insert(expected.end(), c.columns.begin(), c.columns.end());
        EXPECT_EQ(seen, expected) << static_cast<int>(c.walk);
    }
    // At radius 0 the rows and columns fall together on one cell, which must be visited once only.
    std::vector<Point> centre;
    walkRing(Point(3, 4), 0, RingWalk::Placement, [&](Point p) {
        centre.push_back(p);
        return false;
    });
    EXPECT_EQ(centre, std::vector<Point>{Point(3, 4)});
}

// Searches around one origin while the map changes: first the origin itself, then the next ring
// once a miner stands there, then the origin again when the miner may be replaced. The second half
// does the same for rocks, before and after the area they lie in is bought.
TEST(RingSearch, NearestPlacementIsTheFirstValidCellOfTheSmallestRing) {
    MapLevel level;
    const GBuilding& miner = GBuilding::get("Energy1");
    // (0, 0) is free on level1's first station.
    GameEntity* found = level.logic.FindNearestCellForBuilding(miner, Point(0, 0), Mode::None, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->position().value, Point(0, 0));
    level.setMoney(1000);
    level.logic.PlayerBuild(miner, Point(0, 0));
    // Ring 1 in placement order: (-1, 1) comes first.
    found = level.logic.FindNearestCellForBuilding(miner, Point(0, 0), Mode::None, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->position().value, Point(-1, 1));
    // With Soft the miner itself may be built over.
    found = level.logic.FindNearestCellForBuilding(miner, Point(0, 0), Mode::Soft, false);
    EXPECT_EQ(found->position().value, Point(0, 0));

    Point place;
    // The last argument picks the size: false looks for a large rock, true for a small one. The
    // position found comes back through place.
    ASSERT_TRUE(level.logic.FindObstacle(Point(0, 0), place, false));
    EXPECT_EQ(place, Point(2, 1)) << "the large rock next to the origin";
    ASSERT_TRUE(level.logic.FindObstacle(Point(0, 0), place, true));
    EXPECT_EQ(place, Point(-2, 1));
    // Rocks of a closed area are passed over: a tap there opens the area's purchase, not the rock.
    ASSERT_TRUE(level.logic.FindObstacle(Point(6, -1), place, false));
    EXPECT_EQ(place, Point(3, 0)) << "the nearest large rock of the open area";
    const GStation& second = GStation::get("alpha2");
    // Far more than the station costs, so that the purchase cannot fail for lack of credits.
    level.setMoney(1e9);
    level.logic.playerBuyNextStation(level.logic.getNextStationPrice(second), second);
    ASSERT_TRUE(level.logic.IsStationBought(&second));
    ASSERT_TRUE(level.logic.FindObstacle(Point(6, -1), place, false));
    // Both cells lie in ring 1 around (6, -1), so either may be found. While the area was closed
    // the search had to go out to ring 3, where (3, 0) lies.
    EXPECT_TRUE(place == Point(5, -2) || place == Point(7, -1)) << place.x << "," << place.y;
}

// The modes widen step by step: None accepts only a free cell, Soft also a miner's, Hard also an
// office's. Rocks, cells of a closed station and positions without a cell are refused in every
// mode.
TEST(CanBuildAtPosition, DependsOnWhatStandsOnTheCell) {
    MapLevel level;
    level.setMoney(100000);
    level.logic.PlayerBuild(GBuilding::get("Energy1"), Point(0, 0));
    level.logic.PlayerBuild(GBuilding::get("Office1"), Point(1, 0));
    struct Case {
        Point pos;
        const char* what;
        bool none, soft, hard;
    };
    const Case cases[] = {
        {{-1, 0}, "free cell", true, true, true},
        {{0, 0}, "miner", false, true, true},
        {{1, 0}, "office", false, false, true},
        {{2, 1}, "large rock", false, false, false},
        {{-2, 1}, "small rock", false, false, false},
        {{4, 0}, "cell of a closed station", false, false, false},
        {{40, 40}, "no cell", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(level.logic.CanBuildAtPosition(c.pos, Mode::None), c.none) << c.what;
        EXPECT_EQ(level.logic.CanBuildAtPosition(c.pos, Mode::Soft), c.soft) << c.what;
        EXPECT_EQ(level.logic.CanBuildAtPosition(c.pos, Mode::Hard), c.hard) << c.what;
    }
}

// The last argument turns on the check of the neighbours. With it, a converter needs a side cell
// that a platform could use, and a platform needs a converter beside it.
TEST(Placement, ConvertersNeedRoomForAShipAndShipsAConverter) {
    {
        // A single cell has no neighbours, so the converter is valid there only with the neighbour
        // check off.
        LevelHarness single({.width = 1, .height = 1});
        const GBuilding& converter = GBuilding::get("OreConverter1");
        EXPECT_TRUE(single.logic.IsValidPositionForBuilding(Point(0, 0), converter, Mode::None, false));
        EXPECT_FALSE(single.logic.IsValidPositionForBuilding(Point(0, 0), converter, Mode::None, true));
    }
    // Three cells in a row: the converter goes in the middle, and the cells at 0 and 2 are its
    // only sides.
    LevelHarness h({.width = 3, .height = 1, .money = 100000});
    const GBuilding& converter = GBuilding::get("OreConverter1");
    const GBuilding& ship = GBuilding::get("Ship1");
    EXPECT_TRUE(h.logic.IsValidPositionForBuilding(Point(1, 0), converter, Mode::None, true));
    // The same query is made before and after the converter is built, so the converter alone turns
    // null into a cell.
    EXPECT_EQ(h.logic.GetCellForBuildingAtPos(ship, Point(0, 0), Mode::None, true), nullptr);
    h.logic.PlayerBuild(converter, Point(1, 0));
    GameEntity* cell = h.logic.GetCellForBuildingAtPos(ship, Point(0, 0), Mode::None, true);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->position().value, Point(0, 0));
    h.logic.PlayerBuild(ship, {Point(0, 0), Point(2, 0)});
    // Platforms beside it leave room for platforms: only rocks take it.
    EXPECT_TRUE(h.logic.IsValidPositionForBuilding(Point(1, 0), converter, Mode::Hard, true));
    // Both sides have to be blocked, since one usable side would be room enough. The rocks are put
    // on cells where platforms already stand.
    h.logic.GetCell(Point(0, 0))->AddObstacle(1, 1);
    h.logic.GetCell(Point(2, 0))->AddObstacle(1, 1);
    EXPECT_FALSE(h.logic.IsValidPositionForBuilding(Point(1, 0), converter, Mode::Hard, true));
    EXPECT_FALSE(h.logic.CanBuildNewShipAtPosition(Point(7, 7))) << "no cell there";
}

// Only a total of exactly 1 hit point makes a rock small; 2, 4 and 6 are all large. Each rock must
// be found by one of the two queries and not by the other.
TEST(GetObstacle, TellsSmallFromLargeByHitPoints) {
    LevelHarness h;
    struct Case {
        int totalHp;
        bool small, large;
    };
    // Large rocks get the configuration's hit points, whatever they are.
    const Case cases[] = {{1, true, false}, {4, false, true}, {6, false, true}, {2, false, true}};
    for (const Case& c : cases) {
        GameEntity* cell = h.logic.GetCell(Point(5, 5));
        // The cell is used for every case, so the previous rock has to go before a new one is
        // added.
        if (cell->hasObstacle()) cell->RemoveObstacle();
        cell->AddObstacle(c.totalHp, c.totalHp);
        EXPECT_EQ(h.logic.GetObstacle(Point(5, 5), true) != nullptr, c.small) << c.totalHp;
        EXPECT_EQ(h.logic.GetObstacle(Point(5, 5), false) != nullptr, c.large) << c.totalHp;
    }
}

// The row index is the number of opened stations less one, and the row's cost is multiplied by the
// station's own factor. Level1 starts with one opened station, hence row 0; opening alpha2 as well
// moves beta to row 1. A station with a fixed cost, such as kappa, uses neither the table nor the
// factor.
TEST(StationPrice, FollowsThePriceTableByOpenedStations) {
    // Prices are read from the packed table, so that the case list states the rule, not the data.
    ASSERT_TRUE(StaticDatabase::init().ok);
    // The tutorial level reads its own price column of the same row. The at() call throws if the
    // table is shorter than the cases assume.
    auto row = [](size_t i, bool tutorial) {
        const GStationCost& r = *GStationCost::items().at(i);
        return EngNotation(tutorial ? r.level0Cost : r.cost).toDouble();
    };
    auto k = [](const char* id) { return static_cast<double>(GStation::get(id).baseCostK); };
    struct Case {
        const char* level;
        std::vector<const char*> extraOpened;
        const char* station;
        double price;
    };
    const Case cases[] = {
        {"level0", {}, "beta", row(0, true) * k("beta")},           // row 0, tutorial price
        {"level1", {}, "alpha2", row(0, false) * k("alpha2")},      // row 0
        {"level1", {}, "gamma", row(0, false) * k("gamma")},        // row 0 x its base_cost_k
        {"level1", {"alpha2"}, "beta", row(1, false) * k("beta")},  // row 1
        {"level2", {}, "kappa", EngNotation(GStation::get("kappa").fixedCost).toDouble()},  // no factor
    };
    // With a factor of 1 the gamma case would pass even if the factor were left out.
    ASSERT_NE(k("gamma"), 1.0) << "the gamma case shows the area's factor";
    for (const Case& c : cases) {
        MapLevel level(c.level);
        // Opens the station directly, without a purchase, so that only the count of opened
        // stations changes.
        for (const char* id : c.extraOpened) level.services.entity.openStation(level.station(id), false);
        const EngNotation price = level.logic.getNextStationPrice(GStation::get(c.station));
        // The tolerance is relative, one millionth of the price, because the prices differ widely
        // in size.
        EXPECT_NEAR(price.toDouble(), c.price, c.price * 1e-6) << c.level << " " << c.station;
    }
}

// Checks both ends of the index: with no opened station, 0 - 1 is held at row 0, and with too many
// it is held at the last row.
TEST(StationPrice, RowStaysInsideTheTable) {
    MapLevel level("level2");
    const double beta = GStation::get("beta").baseCostK;
    auto row = [beta](size_t i) { return EngNotation(GStationCost::items().at(i)->cost).toDouble() * beta; };
    // No opened station without a fixed price: the first row rather than one before it.
    level.contexts.game().GetGroup(GameMatcher::Station()).GetSingleEntity<GameEntity>()->Destroy();
    EXPECT_NEAR(level.logic.getNextStationPrice(GStation::get("beta")).toDouble(), row(0), row(0) * 1e-6);
    // More opened stations than rows: the last row.
    for (GStation* s : GStation::items()) {
        // Two entities for each station row push the count past the end of the price table.
        for (int i = 0; i < 2; ++i) level.contexts.game().CreateEntity().AddStation(s, false);
    }
    const size_t last = GStationCost::items().size() - 1;
    EXPECT_NEAR(level.logic.getNextStationPrice(GStation::get("beta")).toDouble(), row(last),
                row(last) * 1e-6);
}

// Two ascensions give 200 before any research. The research of depth 7 is applied first and
// Research1 after it, and the result is 200 + 7 = 207: the depths are not added up, and the later,
// shallower one does not replace the deeper.
TEST(Research, LevelIsTheDeepestResearchPlusAHundredPerAscension) {
    LevelHarness h({.ascension = 2});
    EXPECT_EQ(h.logic.GetResearchLevel(), 200);
    GResearch* deep7 = nullptr;
    for (GResearch* r : GResearch::items()) {
        if (r->deep == 7) deep7 = r;
    }
    ASSERT_NE(deep7, nullptr);
    h.entities.applyResearch(*deep7);
    h.entities.applyResearch(GResearch::get("Research1"));
    EXPECT_EQ(h.logic.GetResearchLevel(), 207);
}

// Applies two researches and sorts the rest by the flag the callback gets: true for those that can
// be bought now, false for those one step further on. Ship2 can be bought after Ship1, so Ship3
// comes in the second list, and anything deeper is not reported at all.
TEST(Research, AvailableNowThenOneStepBehind) {
    LevelHarness h;
    h.entities.applyResearch(GResearch::get("Research1"));
    h.entities.applyResearch(GResearch::get("Ship1"));
    std::vector<std::string> now;
    std::vector<std::string> next;
    h.logic.iterateAvailableResearches(
        [&](const GResearch& r, bool canBuy) { (canBuy ? now : next).push_back(r.id); });
    // In the table's cost order; equal prices (Refiller1, Energy2 and Train1) keep the table's order.
    const std::vector<std::string> expectedNow = {"Engineers1", "Office1", "Battery1", "Refiller1",
                                                  "Energy2",    "Train1",  "Ship2",    "Research2"};
    EXPECT_EQ(now, expectedNow);
    const std::vector<std::string> expectedNext = {"Ship3",  "Office2", "Battery2",
                                                   "Train2", "Energy3", "Research3"};
    EXPECT_EQ(next, expectedNext);
    // Being available is not enough: the refiller opens only once its research is done.
    EXPECT_FALSE(h.logic.IsRefillerOpened());
    h.entities.applyResearch(GResearch::get("Refiller1"));
    EXPECT_TRUE(h.logic.IsRefillerOpened());
}

// The comparison is inclusive: 100 of 100 is enough, 101 is not. Each currency is checked against
// its own amount.
TEST(Queries, ResourcesByCurrency) {
    LevelHarness h({.money = 100});
    h.contexts.economic().ReplaceScience(EngNotation(50, 0));
    EXPECT_TRUE(h.logic.HasEnoughResources(EngNotation(100, 0), GGlobal::Money));
    EXPECT_FALSE(h.logic.HasEnoughResources(EngNotation(101, 0), GGlobal::Money));
    EXPECT_TRUE(h.logic.HasEnoughResources(EngNotation(50, 0), GGlobal::Research));
    EXPECT_FALSE(h.logic.HasEnoughResources(EngNotation(51, 0), GGlobal::Research));
    // Even a price of zero is refused in a currency that is neither credits nor science.
    EXPECT_FALSE(h.logic.HasEnoughResources(EngNotation::zero, GGlobal::Energy));
    EXPECT_TRUE(h.logic.isEnoughMoney(GUpgrade::get("Energy1_production")));  // 80
    // The price grows with the level: at level 2 it is 80 x 1.3225 = 105.8, more than the 100
    // credits that covered the first level.
    h.upgrade("Energy1_production").ReplaceUpgrade(&GUpgrade::get("Energy1_production"), 2);
    EXPECT_FALSE(h.logic.isEnoughMoney(GUpgrade::get("Energy1_production")));  // 80 x 1.15^2
}

}  // namespace
}  // namespace vh
