// Ships burning fuel, idling and running dry; refills by the player and by a refiller station.
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/time_utils.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

// A ship at (1, 0) serving a converter at (0, 0); its converter runs for as long as the test does.
struct Dock {
    // A fuel of 0 yields a ship that is already out of fuel, which the refill tests rely on as
    // their starting state. Money defaults to 0, so a test that expects a paid refill has to pass
    // an amount.
    explicit Dock(int fuel, double money = 0) : h(LevelHarness::Options{.money = money}) {
        converter = h.build("OreConverter1", Point(0, 0), 1000000);
        ship = h.build("Ship1", Point(1, 0), 0, fuel);
    }
    // A full converter store while the bank overflows, as the production step leaves them.
    void overflowWithFullStore(bool full) {
        // Two conditions are set together here: a non-zero overflow on the bank, and a converter
        // store at exactly the prototype's warehouse size. Taking the size from the prototype
        // keeps the store full when the design data changes.
        EconomicEntity& bank = *h.contexts.economic().energyBankEntity();
        bank.ReplaceOverflow(EngNotation(1, 0));
        const EngNotation warehouse = h.proto("OreConverter1").buildingProto().warehouse;
        converter->ReplaceCollectedBuildingEnergy(full ? warehouse : EngNotation::zero);
    }
    GameEntity* addRefiller(Point at = Point(4, 4)) { return h.build("Refiller1", at); }
    float fuel() { return ship->fuel().secondsLeft; }

    // The harness is initialised before the constructor body runs, since both entities are built
    // through it. The two pointers only refer to what the harness built.
    LevelHarness h;
    GameEntity* converter = nullptr;
    GameEntity* ship = nullptr;
};

// Counts the calls instead of setting a flag, so that a second notification for the same empty
// tank shows up.
struct OutOfFuelProbe : IOutOfFuelListener {
    int heard = 0;
    void OnOutOfFuel(GameEntity&) override { ++heard; }
};

TEST(Fuel, LastFractionOfASecondEmptiesTheTankOnce) {
    Dock dock(10);
    ASSERT_NE(dock.ship, nullptr);
    OutOfFuelProbe probe;
    dock.ship->AddOutOfFuelListener(&probe);
    // One step burns 0.5 s, so 0.4 s is less than a step needs. A plain subtraction would leave
    // -0.1; the tank must end at exactly 0.
    dock.ship->ReplaceFuel(0.4f, false);
    dock.h.step();
    EXPECT_EQ(dock.fuel(), 0.0f);
    EXPECT_TRUE(dock.ship->isOutOfFuel());
    EXPECT_TRUE(dock.ship->ship().effectiveProduction.isZero()) << "a dry ship supplies nothing";
    // Further steps on an empty tank must neither push it below zero nor notify the listener
    // again.
    dock.h.step(3);
    EXPECT_EQ(dock.fuel(), 0.0f);
    EXPECT_EQ(probe.heard, 1);
}

TEST(Fuel, ShipBurnsOnlyWhileItWorks) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas in the table captures
        // anything.
        void (*setUp)(Dock&);
        bool burns;
    };
    const Case cases[] = {
        {"working", [](Dock&) {}, true},
        {"blocked", [](Dock& d) { d.ship->isBlocked(true); }, false},
        {"erased, still shown", [](Dock& d) { d.ship->isRemoved(true); }, false},
        {"bank overflows, store full", [](Dock& d) { d.overflowWithFullStore(true); }, false},
        {"bank overflows, store has room", [](Dock& d) { d.overflowWithFullStore(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dock dock(100);
        c.setUp(dock);
        dock.h.step();
        // A working ship goes from 100 to 99.5 in one step, and an idle one keeps its 100 exactly.
        EXPECT_FLOAT_EQ(dock.fuel(), c.burns ? 100.0f - static_cast<float>(TimeUtils::DELTA_TIME) : 100.0f);
        // For the erased ship only the untouched tank is checked; its working flag is left open.
        if (!dock.ship->isRemoved()) {
            EXPECT_EQ(dock.ship->fuel().working, c.burns);
        }
    }
    // A separate level without a converter: this ship is not blocked, erased or held back by a
    // full store, it simply has nothing next to it to serve.
    LevelHarness h;
    GameEntity* lonely = h.build("Ship1", Point(6, 6), 0, 100);
    h.step();
    EXPECT_EQ(lonely->fuel().secondsLeft, 100.0f) << "a ship serving nothing idles";
    EXPECT_FALSE(lonely->fuel().working);
}

TEST(Fuel, FullStoreIdlesTheShipOnlyWhileTheBankOverflows) {
    Dock dock(100);
    dock.overflowWithFullStore(true);
    dock.h.step();
    EXPECT_EQ(dock.fuel(), 100.0f);
    // Only the overflow is cleared while the store is left as it was. The ship burns again in the
    // very next step, so idling is decided anew and does not stick.
    dock.h.contexts.economic().energyBankEntity()->ReplaceOverflow(EngNotation::zero);
    dock.h.step();
    EXPECT_FLOAT_EQ(dock.fuel(), 99.5f);
}

TEST(Refill, OutOfFuelShipIsRefilledByRequestOrByItsStationsRefiller) {
    struct Case {
        const char* name;
        bool request;
        bool refiller;
        bool shipBlocked;
        bool refillerBlocked;
        bool erased;
        double money;
        bool refilled;
    };
    // The row with 39 depends on that sum staying below the refuel cost worked out in the loop.
    // Changing the price of Ship1 or refuelCostMult in the design data can therefore flip its
    // result.
    const Case cases[] = {
        {"player request", true, false, false, false, false, 1000, true},
        {"player request, too little money", true, false, false, false, false, 39, false},
        {"refiller", false, true, false, false, false, 1000, true},
        {"refiller, blocked ship", false, true, true, false, false, 1000, false},
        {"blocked refiller", false, true, false, true, false, 1000, false},
        {"refiller, erased ship", false, true, false, false, true, 1000, false},
        {"nothing asks", false, false, false, false, false, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dock dock(0, c.money);
        ASSERT_TRUE(dock.ship->isOutOfFuel());
        if (c.refiller) {
            GameEntity* refiller = dock.addRefiller();
            ASSERT_NE(refiller, nullptr);
            refiller->isBlocked(c.refillerBlocked);
        }
        dock.ship->isBlocked(c.shipBlocked);
        dock.ship->isRemoved(c.erased);
        // Set after the block and erase flags and before the single step, so that step sees the
        // whole combination at once.
        dock.ship->isPlayerWantRefill(c.request);
        dock.h.step();
        EXPECT_EQ(dock.ship->isOutOfFuel(), !c.refilled);
        const float tank = dock.h.proto("Ship1").buildingProto().lifetimeSeconds;
        // The refill comes before the burning within the same step, so a refilled ship has already
        // lost half a second: a tank of 100 would read 99.5.
        EXPECT_FLOAT_EQ(dock.fuel(), c.refilled ? tank - 0.5f : 0.0f);
        // The same price applies whether the player or a refiller asked. Rows without a refill
        // must leave the money untouched.
        const EngNotation cost =
            GBuilding::get("Ship1").cost * static_cast<double>(GGlobal::config->refuelCostMult);
        EXPECT_EQ(dock.h.money(), c.refilled ? EngNotation(c.money, 0) - cost : EngNotation(c.money, 0));
        EXPECT_FALSE(dock.ship->isPlayerWantRefill()) << "a request is tried once";
    }
}

TEST(Refill, UnpaidRequestIsForgottenWhileARefillerTriesAgain) {
    Dock dock(0, 0);
    dock.ship->isPlayerWantRefill(true);
    // The request fails for lack of money and is used up in this step, so the money that arrives
    // afterwards changes nothing.
    dock.h.step();
    dock.h.setMoney(EngNotation(1000, 0));
    dock.h.step(2);
    EXPECT_TRUE(dock.ship->isOutOfFuel()) << "the request is not repeated";

    // The money goes back to zero before the refiller is added, so its first attempts have to
    // fail. Once money is there, one step is enough, with no new request.
    dock.h.setMoney(EngNotation::zero);
    dock.addRefiller();
    dock.h.step(2);
    EXPECT_TRUE(dock.ship->isOutOfFuel());
    dock.h.setMoney(EngNotation(1000, 0));
    dock.h.step();
    EXPECT_FALSE(dock.ship->isOutOfFuel());
}

TEST(Refill, BlockedShipWaitsForItsWeedToGo) {
    // Ship dry, refiller present and money available: the block is the only thing left that can
    // hold up the refill.
    Dock dock(0, 1000);
    dock.addRefiller();
    GameEntity& weed = dock.h.contexts.game().CreateEntity();
    weed.AddWeed(1);
    weed.AddPosition(Point(1, 0), &dock.h.station());
    dock.ship->isBlocked(true);
    // With the tool count at zero, the removal further down has to succeed through the worker
    // alone.
    dock.h.contexts.game().SetWeedTools(0);
    dock.h.step(3);
    EXPECT_TRUE(dock.ship->isOutOfFuel());

    // Removing the weed lifts the block at once, without a step. The refill itself still needs the
    // step that follows.
    dock.h.logic.playerRemoveWeed(weed, RemoveObstacleType::Worker);
    EXPECT_FALSE(dock.ship->isBlocked());
    dock.h.step();
    EXPECT_FALSE(dock.ship->isOutOfFuel());
}

TEST(PlayerRefill, RefillsTheShipAtTheCellOncePerBatchAndNothingElse) {
    Dock dock(0, 1000);
    const EngNotation cost =
        GBuilding::get("Ship1").cost * static_cast<double>(GGlobal::config->refuelCostMult);
    // Both requests are queued before the step, so they are handled in the same batch.
    for (int i = 0; i < 2; ++i) dock.h.contexts.input().CreateEntity().AddInputRefill(Point(1, 0));
    dock.h.step();
    EXPECT_FALSE(dock.ship->isOutOfFuel());
    EXPECT_EQ(dock.h.money(), EngNotation(1000, 0) - cost) << "two taps on one ship pay once";

    GameEntity* miner = dock.h.build("Energy1", Point(8, 8));
    // Capturing starts after the build, so only the two refill calls below can contribute
    // messages. They are made directly and no step runs, which lets the money be compared with the
    // earlier balance.
    LogCapture log;
    dock.h.logic.PlayerRefill(Point(8, 8));
    dock.h.logic.PlayerRefill(Point(9, 9));
    EXPECT_FALSE(miner->hasFuel());
    EXPECT_FALSE(miner->hasShip());
    EXPECT_EQ(dock.h.money(), EngNotation(1000, 0) - cost);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "not a ship"));
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace vh
