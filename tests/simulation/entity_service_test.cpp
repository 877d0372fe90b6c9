// Buildings and their per-type parts, ship and converter balancing, and the other entity
// operations, on a small open station.
#include <gtest/gtest.h>

#include <functional>

#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/entity_links.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

// A building and its cell share a position, so the lookup can return several entities and the one
// with the cell part is picked. The result is null where there is no cell or the cell has not been
// opened.
GameEntity* cellAt(LevelHarness& h, Point p) {
    for (GameEntity* e : GetEntitiesWithPosition(h.contexts.game(), p)) {
        if (e->hasCell()) return e;
    }
    return nullptr;
}

// A building to create with its lifetime and fuel in seconds, and the checks for the parts its
// type should have.
struct TypeCase {
    const char* id;
    int lifetime;
    int fuel;
    std::function<void(LevelHarness&, GameEntity&)> check;
};

TEST(CreateBuilding, AddsThePartsOfItsTypeAndLinksItsCell) {
    const TypeCase cases[] = {
        {"Energy1", 0, 0,
         [](LevelHarness&, GameEntity& b) {
             // An ASSERT inside a check leaves only that lambda; it guards the reads after it, and
             // the loop goes on with the next case.
             ASSERT_TRUE(b.hasBuildingNeighbour());
             EXPECT_EQ(b.buildingNeighbour().count, 0);
             EXPECT_FALSE(b.hasFuel() || b.hasFactory() || b.hasLinkedBuildings());
         }},
        {"Office1", 0, 0, [](LevelHarness&, GameEntity& b) { EXPECT_FALSE(b.hasBuildingNeighbour()); }},
        {"Ship1", 0, 60,
         [](LevelHarness&, GameEntity& b) {
             ASSERT_TRUE(b.hasFuel());
             EXPECT_EQ(b.fuel().secondsLeft, 60.0f);
             // The ship has fuel but no converter beside it, so it is not working, and it is not
             // out of fuel either. The next ship row starts with 0 seconds and is marked as out of
             // fuel at once.
             EXPECT_FALSE(b.fuel().working);
             EXPECT_FALSE(b.isOutOfFuel());
             ASSERT_TRUE(b.hasShip() && b.hasLinkedBuildings());
             EXPECT_TRUE(b.linkedBuildings().entities->empty());
         }},
        {"Ship1", 0, 0, [](LevelHarness&, GameEntity& b) { EXPECT_TRUE(b.isOutOfFuel()); }},
        {"OreConverter1", 300, 0,
         [](LevelHarness&, GameEntity& b) {
             ASSERT_TRUE(b.hasTimer());
             // The level's time starts at 0, so a lifetime of 300 seconds expires at 300.
             EXPECT_DOUBLE_EQ(b.timer().expiresAtTime, 300.0);
             ASSERT_TRUE(b.hasFactory());
             // 60 is the most the converter can turn over. The actual rate starts at zero because
             // no ship supplies it yet.
             EXPECT_EQ(b.factory().protoProductionPerSecond, EngNotation(60, 0));
             EXPECT_TRUE(b.factory().productionPerSecond.isZero());
             ASSERT_TRUE(b.hasCollectedBuildingEnergy());
             EXPECT_TRUE(b.hasLinkedBuildings());
         }},
        {"Refiller1", 0, 0,
         [](LevelHarness& h, GameEntity& b) {
             // The refiller part sits on the station's entity and points back to the building, so
             // it is looked up there and not on the building.
             GameEntity* station = h.entities.getStationEntity(&h.station());
             ASSERT_NE(station, nullptr);
             ASSERT_TRUE(station->hasRefiller());
             EXPECT_EQ(station->refiller().buildingEntity.get(), &b);
             EXPECT_TRUE(h.entities.hasRefillerAtStation(&h.station()));
         }},
        {"Engineers1", 0, 0,
         [](LevelHarness& h, GameEntity& b) {
             ASSERT_TRUE(b.hasEngineers());
             EXPECT_EQ(b.engineers().free, 2);
             EXPECT_EQ(b.engineers().maxFree, 2);
             EXPECT_TRUE(h.entities.HasEngineers());
         }},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " fuel " + std::to_string(c.fuel));
        LevelHarness h;
        GameEntity* b = h.build(c.id, Point(3, 4), c.lifetime, c.fuel);
        ASSERT_NE(b, nullptr);
        // Compares addresses: the building has to refer to the design row itself, not to a copy of
        // it.
        EXPECT_EQ(b->building().data, &GBuilding::get(c.id));
        EXPECT_EQ(b->buildingType().type, GBuilding::get(c.id)._type);
        EXPECT_EQ(b->position().value, Point(3, 4));
        EXPECT_EQ(b->position().station, &h.station());
        EXPECT_EQ(cellAt(h, Point(3, 4))->buildingLink().value.get(), b);
        c.check(h, *b);
    }
}

TEST(CreateBuilding, LinksEveryCellOfALargerFootprint) {
    LevelHarness h;
    GBuilding& row = GBuilding::get("Battery1");
    // A footprint of 2 × 3 cells with its origin at (2, 2), which makes the 6 links counted below.
    GameEntity* b = h.entities.createBuilding(row, h.proto("Battery1").buildingProto(), &h.station(),
                                              Point(2, 2), 0, 0, Point(2, 3), EngNotation::zero);
    ASSERT_NE(b, nullptr);
    int linked = 0;
    // Goes through all entities instead of the expected cells, so a link outside the footprint
    // would be counted as well.
    for (GameEntity* e : h.contexts.game().GetEntities()) {
        if (e->hasBuildingLink()) {
            EXPECT_EQ(e->buildingLink().value.get(), b);
            ++linked;
        }
    }
    EXPECT_EQ(linked, 6);
}

// A request that must be refused. The setup runs before the counts are taken, so what it builds is
// part of the state that has to stay unchanged. Where the message is null, the level is not used
// and the test expects no error line at all.
struct RefusalCase {
    const char* name;
    std::function<void(LevelHarness&)> setup;
    std::function<GameEntity*(LevelHarness&)> create;
    LogLevel level;
    const char* message;  // nullptr: refused without a line
};

TEST(CreateBuilding, ARefusalCreatesAndChangesNothing) {
    const auto none = [](LevelHarness&) {};
    const RefusalCase cases[] = {
        {"not available here", none,
         [](LevelHarness& h) {
             // A copy of the component, so the flag changed on the next line applies to this call
             // only and not to the level's own prototype.
             BuildingProtoComponent p = h.proto("Energy1").buildingProto();
             p.isAvailable = false;
             return h.entities.createBuilding(GBuilding::get("Energy1"), p, &h.station(), Point(1, 1), 0, 0,
                                              Point(1, 1), EngNotation::zero);
         },
         LogLevel::Error, "building not avai Energy1"},
        {"second refiller on the station", [](LevelHarness& h) { h.build("Refiller1", Point(0, 0)); },
         [](LevelHarness& h) { return h.build("Refiller1", Point(5, 5)); }, LogLevel::Error,
         "cant build second reffiler on alpha station"},
        {"second engineers", [](LevelHarness& h) { h.build("Engineers1", Point(0, 0)); },
         [](LevelHarness& h) { return h.build("Engineers1", Point(5, 5)); }, LogLevel::Error,
         "cant build second engineers on this station"},
        {"no cell there", none, [](LevelHarness& h) { return h.build("Energy1", Point(40, 40)); },
         LogLevel::Error, nullptr},
        {"occupied cell", [](LevelHarness& h) { h.build("Office1", Point(2, 1)); },
         [](LevelHarness& h) { return h.build("Energy1", Point(2, 1)); }, LogLevel::Info, "wtf"},
        {"second cell of a wide footprint occupied", [](LevelHarness& h) { h.build("Office1", Point(2, 1)); },
         [](LevelHarness& h) {
             // The footprint covers (1, 1), which is free, and (2, 1), which the office holds. All
             // cells have to be checked before the first is linked, or (1, 1) would keep a link to
             // a building that was never made.
             return h.entities.createBuilding(GBuilding::get("Energy1"), h.proto("Energy1").buildingProto(),
                                              &h.station(), Point(1, 1), 0, 0, Point(2, 1),
                                              EngNotation::zero);
         },
         LogLevel::Info, "wtf"},
        {"footprint leaving the cells", none,
         [](LevelHarness& h) {
             // Starts on the corner cell (11, 11) and reaches (12, 11), where there is no cell.
             return h.entities.createBuilding(GBuilding::get("Energy1"), h.proto("Energy1").buildingProto(),
                                              &h.station(), Point(11, 11), 0, 0, Point(2, 1),
                                              EngNotation::zero);
         },
         LogLevel::Error, nullptr},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelHarness h;
        c.setup(h);
        const size_t entities = h.contexts.game().count();
        int links = 0;
        // Links are counted besides entities because a link is a part added to an existing cell: a
        // half-finished creation could leave one behind without changing the number of entities.
        for (GameEntity* e : h.contexts.game().GetEntities()) links += e->hasBuildingLink() ? 1 : 0;

        // Capturing starts after the setup, so only lines written by the refused call are
        // examined.
        LogCapture log;
        EXPECT_EQ(c.create(h), nullptr);
        EXPECT_EQ(h.contexts.game().count(), entities);
        int linksAfter = 0;
        for (GameEntity* e : h.contexts.game().GetEntities()) linksAfter += e->hasBuildingLink() ? 1 : 0;
        EXPECT_EQ(linksAfter, links);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.level, c.message));
        } else {
            EXPECT_EQ(log.count(LogLevel::Error), 0u);
        }
    }
}

TEST(CreateBuilding, NeighboursOfTheSameKindMarkEachOther) {
    LevelHarness h;
    GameEntity* a = h.build("Energy1", Point(3, 3));
    GameEntity* b = h.build("Energy2", Point(4, 3));  // same type, another tier
    GameEntity* office = h.build("Office1", Point(3, 4));
    GameEntity* c = h.build("Energy1", Point(3, 2));
    ASSERT_TRUE(a && b && office && c);
    // Read after all four are built, because each new neighbour updates the ones already there.
    // The miners at (4, 3) and (3, 2) count; the office at (3, 4) is of another type and does not.
    const BuildingNeighbourComponent& n = a->buildingNeighbour();
    EXPECT_EQ(n.count, 2);
    // The neighbour at (3, 2) is the bottom one, so y grows upwards: the smaller y lies below, and
    // that miner in turn sees this one as its top.
    EXPECT_TRUE(n.right && n.bottom);
    EXPECT_FALSE(n.left || n.top);
    EXPECT_EQ(b->buildingNeighbour().count, 1);
    EXPECT_TRUE(b->buildingNeighbour().left);
    EXPECT_EQ(c->buildingNeighbour().count, 1);
    EXPECT_TRUE(c->buildingNeighbour().top);
}

// One building to place and its fuel in seconds; the fuel matters only for ships.
struct Placement {
    const char* id;
    Point pos;
    int fuel;
};
struct BalanceCase {
    const char* name;
    std::vector<Placement> buildings;
    // Expected per building (in placement order): a converter's productionPerSecond or a ship's
    // effectiveProduction.
    std::vector<double> expected;
};

TEST(ShipsAndConverters, ShareSupplyAndRateShipsByWhatTheirConvertersTake) {
    // A ship of the first tier supplies 15 and the converter takes up to 60. Two ships give it 15
    // + 15 = 30. One ship between two converters splits into 7.5 each and is still rated at its
    // full 15. The larger ship is cut to the 60 its converter can take. Without fuel, without a
    // partner or with only a diagonal one, both sides stay at 0.
    const BalanceCase cases[] = {
        {"two ships beside one converter",
         {{"OreConverter1", {5, 5}, 0}, {"Ship1", {4, 5}, 100}, {"Ship1", {6, 5}, 100}},
         {30, 15, 15}},
        {"one ship between two converters",
         {{"OreConverter1", {4, 5}, 0}, {"OreConverter1", {6, 5}, 0}, {"Ship1", {5, 5}, 100}},
         {7.5, 7.5, 15}},
        {"a ship beyond what its converter takes",
         {{"OreConverter1", {5, 5}, 0}, {"Ship3", {5, 6}, 100}},
         {60, 60}},
        {"a ship without fuel supplies nothing",
         {{"Ship1", {4, 5}, 0}, {"OreConverter1", {5, 5}, 0}},
         {0, 0}},
        {"converter alone", {{"OreConverter1", {5, 5}, 0}}, {0}},
        {"ship alone", {{"Ship1", {5, 5}, 100}}, {0}},
        {"diagonal partners are not linked", {{"OreConverter1", {5, 5}, 0}, {"Ship1", {6, 6}, 100}}, {0, 0}},
    };
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelHarness h;
        std::vector<GameEntity*> built;
        for (const Placement& p : c.buildings) {
            built.push_back(h.build(p.id, p.pos, 300, p.fuel));
            ASSERT_NE(built.back(), nullptr);
        }
        // The rates are read only when everything stands, since a later building changes the share
        // of the earlier ones.
        for (size_t i = 0; i < built.size(); ++i) {
            // Whatever is not a converter is read as a ship, so a case may list only these two
            // kinds.
            const EngNotation got = built[i]->hasFactory() ? built[i]->factory().productionPerSecond
                                                           : built[i]->ship().effectiveProduction;
            EXPECT_NEAR(got.toDouble(), c.expected[i], 1e-6) << c.buildings[i].id << " #" << i;
        }
    }
}

TEST(Engineers, CountComesFromTheWholeProductionValue) {
    LevelHarness::Options big;
    big.ascension = 10;  // 2 engineers × 2^10
    LevelHarness h(big);
    GameEntity* b = h.build("Engineers1", Point(1, 1));
    ASSERT_NE(b, nullptr);
    // 2 × 2^10 = 2048 is held as the mantissa 2.048 with the exponent 3; a count taken from the
    // mantissa alone would give 2.
    EXPECT_EQ(b->engineers().maxFree, 2048);
    EXPECT_EQ(b->engineers().free, 2048);
}

TEST(Engineers, AnUpgradeAddsEngineersAndKeepsTheBusyOnes) {
    LevelHarness h;
    ASSERT_NE(h.build("Engineers1", Point(1, 1)), nullptr);
    GameEntity& up = h.upgrade("Engineers1_production");
    up.ReplaceUpgrade(up.upgrade().data, 1);
    // Applies the new level to the prototype and to the engineers already in the level, with no
    // sync in between. The base of 2 becomes 3 at level 1 and 4 at level 2.
    h.entities.updateBuildingProto(*up.upgrade().data);
    EXPECT_EQ(h.contexts.game().engineers().maxFree, 3);
    EXPECT_EQ(h.contexts.game().engineers().free, 3);

    h.contexts.game().ReplaceEngineers(1, 3);  // two at work
    up.ReplaceUpgrade(up.upgrade().data, 2);
    h.entities.updateBuildingProto(*up.upgrade().data);
    // Two of three were at work before the upgrade, so 4 − 2 = 2 are free after it. Resetting the
    // free count to the maximum would call the busy ones back.
    EXPECT_EQ(h.contexts.game().engineers().free, 2);
    EXPECT_EQ(h.contexts.game().engineers().maxFree, 4);
}

TEST(Engineers, SentToAnObstacleAndBackWhenItFalls) {
    LevelHarness h;
    ASSERT_NE(h.build("Engineers1", Point(1, 1)), nullptr);
    // An obstacle made by hand with one hit point, so the single strike below is enough to bring
    // it down.
    GameEntity& obstacle = h.contexts.game().CreateEntity();
    obstacle.AddObstacle(1, 1);
    obstacle.AddPosition(Point(7, 7), &h.station());
    h.entities.SendEngineerSec(obstacle, 120);
    EXPECT_EQ(h.contexts.game().engineers().free, 1);
    // The time is passed in as 0, the moment of sending, so the whole 120 seconds are left.
    EXPECT_DOUBLE_EQ(h.entities.getTimerLeftSeconds(obstacle, 0), 120.0);
    {
        LogCapture log;
        h.entities.SendEngineerSec(obstacle, 120);  // one engineer per obstacle
        EXPECT_TRUE(log.contains(LogLevel::Error, "can't send eng already has timer"));
        // The refused call must not take the second engineer: the free count is still 1, not 0.
        EXPECT_EQ(h.contexts.game().engineers().free, 1);
    }
    EXPECT_TRUE(h.entities.damageObstacle(obstacle, false));
    // The engineer is free again as soon as the obstacle falls, although the 120 seconds have not
    // run out.
    EXPECT_EQ(h.contexts.game().engineers().free, 2);
    EXPECT_TRUE(obstacle.hasDestroyedObstacle());
    EXPECT_FALSE(obstacle.hasObstacle());
}

TEST(Obstacles, TakeOneHitPerStrikeUnlessDestroyed) {
    struct Case {
        int hp;
        bool destroy;
        int strikes;  // until it falls
    };
    const Case cases[] = {{1, false, 1}, {4, false, 4}, {4, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hp) + (c.destroy ? " destroy" : ""));
        LevelHarness h;
        GameEntity& o = h.contexts.game().CreateEntity();
        o.AddObstacle(c.hp, c.hp);
        // Starts at 1 because the strike that fells the obstacle ends the loop without being
        // counted in it.
        int strikes = 1;
        while (!h.entities.damageObstacle(o, c.destroy)) ++strikes;
        EXPECT_EQ(strikes, c.strikes);
        // The destroyed part keeps the full hit points the obstacle began with, not what was left
        // at the last strike.
        EXPECT_EQ(o.destroyedObstacle().totalHp, c.hp);
    }
}

TEST(RefillShip, PaysTheRefuelPriceOrChangesNothing) {
    // Ship1 costs 400; refuelling costs refuel_cost_mult (0.1) of that.
    const LevelHarness loaded;  // the design data
    // About 40. The multiplier is widened from float just as it is stored, so the price can be
    // compared exactly with what the refill takes.
    const EngNotation price =
        GBuilding::get("Ship1").cost * static_cast<double>(GGlobal::config->refuelCostMult);
    struct Case {
        const char* name;
        EngNotation money;
        bool refilled;
        EngNotation left;
    };
    // The boundary from both sides: a balance equal to the price is enough and ends at zero, 0.01
    // less is refused and stays untouched. From 100 about 60 are left.
    const Case cases[] = {
        {"exactly the price", price, true, EngNotation::zero},
        {"a cent short", price - EngNotation(0.01, 0), false, price - EngNotation(0.01, 0)},
        {"more than enough", EngNotation(100, 0), true, EngNotation(100, 0) - price},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelHarness h;
        GameEntity* ship = h.build("Ship1", Point(4, 4), 0, 0);
        ASSERT_NE(ship, nullptr);
        // The player's wish is cleared by a refill that went through and stays set after a refused
        // one.
        ship->isPlayerWantRefill(true);
        h.setMoney(c.money);
        EXPECT_EQ(h.entities.refillShip(*ship), c.refilled);
        EXPECT_EQ(h.money(), c.left);
        EXPECT_EQ(ship->isOutOfFuel(), !c.refilled);
        EXPECT_EQ(ship->isPlayerWantRefill(), !c.refilled);
        // A refill brings the ship from 0 to 120 seconds; a refused one leaves it empty.
        EXPECT_EQ(ship->fuel().secondsLeft, c.refilled ? 120.0f : 0.0f);
        int events = 0;
        for (GameEntity* e : h.contexts.game().GetEntities()) {
            // A refill announces itself through an entity of its own that carries the price paid;
            // a refusal must leave none.
            if (e->hasRefillEvent()) {
                ++events;
                EXPECT_TRUE(e->isEvent());
                EXPECT_EQ(e->refillEvent().price, price);
            }
        }
        EXPECT_EQ(events, c.refilled ? 1 : 0);
    }
}

TEST(Stations, OpeningTurnsItsClosedCellsIntoCellsOnce) {
    LevelHarness h;
    GStation& beta = GStation::get("beta");
    StationInfo info;
    info.data = &beta;
    for (int x = 20; x < 23; ++x) {
        // Listed in the layout before the check below, so cell 22 is named there without having an
        // entity.
        info.cells.push_back(CellData{Point(x, 20), 0});
        if (x == 22) continue;  // the layout names a cell that was never made
        GameEntity& closed = h.contexts.game().CreateEntity();
        closed.isCellNotOpened(true);
        closed.AddPosition(Point(x, 20), &beta);
    }
    {
        LogCapture log;
        // The missing cell is reported and skipped, and the other two are still opened. The second
        // argument ends up as the station's isPaidWithHard.
        h.entities.openStation(info, true);
        EXPECT_TRUE(log.contains(LogLevel::Error, "not found nopOpened cell at"));
    }
    GameEntity* station = h.entities.getStationEntity(&beta);
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(station->station().isPaidWithHard);
    // Stops before 22. The same entities have lost their closed mark and gained a cell part, and
    // opening does not count as a purchase.
    for (int x = 20; x < 22; ++x) {
        GameEntity* cell = cellAt(h, Point(x, 20));
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->isCellNotOpened());
        EXPECT_FALSE(cell->cell().purchased);
    }
    const size_t count = h.contexts.game().count();
    // Opening the station again must not add a second station entity or more cells, so the number
    // of entities stays the same.
    h.entities.openStation(info, false);
    EXPECT_EQ(h.contexts.game().count(), count);
}

TEST(Research, UnlocksItsBuildingsAndIsRecordedOnce) {
    LevelHarness h;
    GResearch& r = GResearch::get("Ship1");
    // Makes sure the building is locked to begin with; otherwise the unlock checked below would
    // prove nothing.
    ASSERT_FALSE(h.proto("Ship1").buildingProto().isUnlocked);
    h.entities.applyResearch(r);
    // Applied twice on purpose: the second call may not create another research entity.
    h.entities.applyResearch(r);
    EXPECT_TRUE(h.proto("Ship1").buildingProto().isUnlocked);
    EXPECT_TRUE(h.proto("OreConverter1").buildingProto().isUnlocked);
    EXPECT_EQ(GetEntitiesWithResearch(h.contexts.game(), &r).size(), 1u);
    // The design row links to the entity that records the research, and it has to be the one the
    // lookup finds.
    EXPECT_EQ(linkedEntity<GameEntity>(r.researchEntity), GetEntitiesWithResearch(h.contexts.game(), &r)[0]);
}

TEST(HighestTier, SkipsRowsThatAreRewardsOfALaterLevel) {
    LevelHarness h;
    GameEntity* top = h.entities.getHighestTierAvailableBuilding(BuildingType::Energy);
    ASSERT_NE(top, nullptr);
    const int maxTier = top->buildingProto().data->tier;
    // Checks the answer against the design rows: no row of this type may have a higher tier than
    // the one returned.
    for (GBuilding* row : GBuilding::items()) {
        if (row->type == BuildingType::Energy) {
            EXPECT_LE(row->tier, maxTier);
        }
    }
    // Marks the top building as a reward of a later level, so the search has to pass over it and
    // settle on the tier just below.
    top->AddNextLevelReward(0);
    GameEntity* next = h.entities.getHighestTierAvailableBuilding(BuildingType::Energy);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->buildingProto().data->tier, maxTier - 1);
}

}  // namespace
}  // namespace vh
