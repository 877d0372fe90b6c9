// The hired train driver: the train leaves on its own whenever the cargo bank needs emptying.
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "simulation/entity_links.h"
#include "simulation/systems/auto_send_train_system.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

// Selling is needed when the cargo is full, or when there is cargo and the main bank counts as
// empty. A bank of 1e-8 still counts as empty. With 0 of 0 the cargo would look full, yet no
// capacity means nothing to sell.
TEST(TrainDriver, CargoNeedsSellingWhenFullOrWhenTheMainBankIsDry) {
    struct Case {
        const char* name;
        double cargo;
        double capacity;
        double bank;
        bool needed;
    };
    const Case cases[] = {
        {"full cargo", 500, 500, 10, true},
        {"part cargo, main bank dry", 10, 500, 0, true},
        {"main bank below the zero threshold", 10, 500, 1e-8, true},
        {"part cargo, energy in the bank", 10, 500, 10, false},
        {"no cargo room at all", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelHarness h;
        EconomicContext& economic = h.contexts.economic();
        // The xEnergyBank entity holds the cargo and the energyBank entity the main bank; swapping
        // them would turn the table around.
        economic.xEnergyBankEntity()->ReplaceEnergy(EngNotation(c.cargo, 0), EngNotation(c.capacity, 0));
        economic.energyBankEntity()->ReplaceEnergy(EngNotation(c.bank, 0), EngNotation(1000, 0));
        EXPECT_EQ(AutoSendTrainSystem::needsSelling(economic), c.needed);
    }
}

struct Trips : IAnySellEnergyEventListener {
    int count = 0;
    void OnAnySellEnergyEvent(GameEntity&, const EngNotation&) override { ++count; }
};

// A built train whose cargo bank has its capacity; the main bank is empty, so a hired driver
// sends the train whenever it is home.
struct Railway {
    // The gold is there to pay for the driver. The stats sync is requested after the train is
    // built, and the step then carries it out, which gives the cargo bank the capacity that the
    // tests start from.
    Railway() {
        h.contexts.game().SetGold(100);
        h.contexts.game().CreateEntity().AddAnySellEnergyEventListener(&trips);
        train = h.build("Train1", Point(2, 2));
        h.economic.setNeedSyncStats();
        h.step();
    }
    // Stands in for a store purchase: one input entity carries the price, the item with its
    // duration in seconds, and the flag to apply the reward. The step at the end processes it, so
    // each call also moves the level on by half a second.
    void hireDriver(std::string_view id) {
        InputEntity& e = h.contexts.input().CreateEntity();
        e.AddInputPurchasePrice(EngNotation(GStore::get(id).goldPrice, 0), BuyType::Gold);
        e.AddInputPurchaseStore(&GStore::get(id), GStore::get(id).durationMinuts * 60, 1);
        e.isApplyReward(true);
        h.step();
    }
    LevelHarness h;
    Trips trips;
    GameEntity* train = nullptr;
};

TEST(TrainDriver, WaitsForTheTripUnderWayAndLeavesTheStepAfterItEnds) {
    Railway r;
    ASSERT_NE(r.train, nullptr);
    ASSERT_FALSE(r.h.contexts.economic().xEnergyBankEntity()->energy().maxValue.isZero());
    r.h.step(3);
    EXPECT_EQ(r.trips.count, 0) << "no driver, no trip";

    // Ten seconds are 20 steps. Hiring takes the first, the next 18 make 19, and the single step
    // after them ends the trip.
    r.h.entities.addTimerSeconds(*r.train, 10);
    r.hireDriver("driver_1h");
    EconomicEntity& cargo = *r.h.contexts.economic().xEnergyBankEntity();
    // A full cargo bank keeps the need to sell constant, so the running timer is the only reason
    // for the train to wait.
    cargo.ReplaceEnergy(cargo.energy().maxValue, cargo.energy().maxValue);
    r.h.step(18);
    EXPECT_EQ(r.trips.count, 0) << "the train is still on its trip";
    r.h.step();
    EXPECT_FALSE(r.train->hasTimer()) << "the trip ended in this step";
    EXPECT_EQ(r.trips.count, 0);
    // The step that ends a trip does not start another one; the train leaves in the step after it.
    r.h.step();
    EXPECT_EQ(r.trips.count, 1);
    EXPECT_TRUE(r.train->hasTimer());
}

TEST(TrainDriver, RunsTheTrainThroughAHeadlessHourAndStopsWhenItsTimeIsUp) {
    Railway r;
    r.hireDriver("driver_1h");
    const double hired = GStore::get("driver_1h").durationMinuts * 60.0;
    const double trip = r.h.proto("Train1").buildingProto().lifetimeSeconds;
    // Stops one second before the driver's time is up, so that the link to the store entity can
    // still be checked.
    r.h.advance(hired - 1);
    // Each trip takes its length plus the step in which the train is back home.
    const int expected = static_cast<int>(hired / (trip + 0.5));
    // The estimate is cut to a whole number and the trips need not line up with the ends of the
    // period, hence one trip of leeway either way.
    EXPECT_GE(r.trips.count, expected - 1);
    EXPECT_LE(r.trips.count, expected + 1);
    EXPECT_NE(linkedEntity<OtherEntity>(GStore::get("driver_1h").storeEntity), nullptr);

    // Two more seconds carry the level past the end of the hire.
    r.h.advance(2);
    EXPECT_EQ(linkedEntity<OtherEntity>(GStore::get("driver_1h").storeEntity), nullptr);
    EXPECT_LT(r.h.contexts.economic().storeModifiers().trainDriverLeft, 1.0f);
    const int atExpiry = r.trips.count;
    r.h.advance(10 * trip);
    EXPECT_LE(r.trips.count, atExpiry + 1) << "a trip may have left in the driver's last second";
    const int after = r.trips.count;
    // The first window may contain one late departure, so this second one is measured from a fresh
    // count and must add nothing.
    r.h.advance(10 * trip);
    EXPECT_EQ(r.trips.count, after);
    EXPECT_FALSE(r.train->hasTimer()) << "the train stays home";
}

}  // namespace
}  // namespace vh
