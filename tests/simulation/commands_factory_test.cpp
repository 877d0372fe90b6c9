// The per-step energy chain: converters, offices, the bank, converter stores and the train.
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "simulation/time_utils.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

EngNotation n(double v) {
    return EngNotation(v, 0);
}

// A converter whose supply is set by hand, with no sync pending, so the rates below stay as set.
struct Chain {
    // Declared before economic, whose initialiser reads h.contexts; members are initialised in the
    // order of their declaration.
    LevelHarness h;
    GameEntity* converter = nullptr;
    GameEntity* train = nullptr;
    EconomicContext& economic = h.contexts.economic();

    // Builds the converter, lets one step finish it, and only then writes the rate into its
    // factory component. Written earlier, the rate could be replaced by the sync of that step. The
    // prototype rate is passed back unchanged.
    explicit Chain(double perSecond) {
        converter = h.build("OreConverter1", Point(5, 5));
        h.step();  // its lifetime timer of 0 s expires and the requested sync runs
        const FactoryComponent f = converter->factory();
        converter->ReplaceFactory(n(perSecond), f.protoProductionPerSecond, n(perSecond));
    }
    void offices(double perSecond) { economic.ReplaceOfficesProduction(n(perSecond)); }
    void bank(double value, double max) { economic.energyBankEntity()->ReplaceEnergy(n(value), n(max)); }
    void cargo(double value, double max) { economic.xEnergyBankEntity()->ReplaceEnergy(n(value), n(max)); }
    // Makes the train as a bare entity with its type and design row instead of using a build
    // command, so no battery has to stand on the map: the loading rate goes straight into the
    // economic context. batteryRate is the amount per default step, not per second.
    void addTrain(double batteryRate) {
        GameEntity& t = h.contexts.game().CreateEntity();
        t.AddBuildingType(GGlobal::trainBuildingType);
        t.AddBuilding(&GBuilding::get("Train1"));
        train = &t;
        economic.ReplaceWarehousesProduction(n(batteryRate));
    }
    EngNotation stored() { return converter->collectedBuildingEnergy().collected; }
    EngNotation bankValue() { return economic.energyBankEntity()->energy().value; }
    EngNotation overflow() { return economic.energyBankEntity()->overflow().value; }
    EngNotation cargoValue() { return economic.xEnergyBankEntity()->energy().value; }
};

// Rates are per second and a step lasts half a second. The converter's 4/s gives 2 a step and the
// offices' 10/s could carry 5, so all 2 reach the bank and the store stays empty. In the
// statistics 10 is the offices' capacity, 4 the part in use, 6 the part left over, and the rate is
// 4 / 10.
TEST(FactoryProduction, OfficesCarryConverterOutputIntoTheBank) {
    Chain c(4);
    c.offices(10);
    c.bank(0, 100);
    c.h.step();
    EXPECT_EQ(c.bankValue(), n(2));
    EXPECT_TRUE(c.stored().isZero());
    const OfficesStatsComponent& stats = c.economic.officesStats();
    EXPECT_EQ(stats.productionA, n(6));
    EXPECT_EQ(stats.productionB, n(10));
    EXPECT_EQ(stats.productionC, n(4));
    EXPECT_NEAR(stats.rate.toDouble(), 0.4, 1e-12);
    EXPECT_EQ(c.economic.energyBankEntity()->energyProduction().value, n(4));
}

// Output goes to the bank first, bounded by the offices' capacity and by the bank's free room; the
// rest goes to the store. With 99.5 of 100 in the bank, 0.5 of the step's 2 fits and 1.5 is
// stored. What a full store cannot take counts as overflow only in the case with a full bank.
TEST(FactoryProduction, WhatTheOfficesCannotTakeFillsTheStoreThenIsLost) {
    struct Case {
        const char* what;
        double offices, bank, bankMax, stored;
        double bankAfter, storedAfter, overflow;
    };
    // The case table reads a design row before the first Chain exists, so the data has to be
    // loaded here.
    ASSERT_TRUE(StaticDatabase::init().ok);
    const double w = GBuilding::get("OreConverter1").warehouse.toDouble();  // the converter's store
    const Case cases[] = {
        {"no offices", 0, 0, 100, 0, 0, 2, 0},
        {"no offices, store full, bank not full: lost unseen", 0, 0, 100, w, 0, w, 0},
        {"full bank", 10, 100, 100, 0, 100, 2, 0},
        {"full bank and store", 10, 100, 100, w, 100, w, 2},
        {"offices short of the output", 2, 0, 100, 0, 1, 1, 0},
        {"bank room short of the output", 10, 99.5, 100, 0, 100, 1.5, 0},
    };
    for (const Case& k : cases) {
        Chain c(4);
        c.offices(k.offices);
        c.bank(k.bank, k.bankMax);
        c.converter->ReplaceCollectedBuildingEnergy(n(k.stored));
        c.h.step();
        EXPECT_EQ(c.bankValue(), n(k.bankAfter)) << k.what;
        EXPECT_EQ(c.stored(), n(k.storedAfter)) << k.what;
        EXPECT_EQ(c.overflow(), n(k.overflow)) << k.what;
    }
}

TEST(FactoryProduction, TrainLoadsAtTheBatteryRateWhileAtHome) {
    struct Case {
        const char* what;
        double bank, room;
        bool away;
        double loaded;
    };
    const Case cases[] = {
        {"battery rate", 1000, 5000, false, 75},
        {"what the bank holds", 30, 5000, false, 30},
        {"the room left", 1000, 20, false, 20},
        {"away", 1000, 5000, true, 0},
    };
    for (const Case& k : cases) {
        // A converter at 0/s leaves loading as the only flow, so what the cargo gains must equal
        // what the bank loses.
        Chain c(0);
        c.bank(k.bank, 6000);
        // The cargo starts at 0, so its maximum is also the room left.
        c.cargo(0, k.room);
        c.addTrain(75);
        // A running timer on the train is what makes it count as away.
        if (k.away) c.h.entities.addTimerSeconds(*c.train, 60);
        c.h.step();
        EXPECT_EQ(c.cargoValue(), n(k.loaded)) << k.what;
        EXPECT_EQ(c.bankValue(), n(k.bank - k.loaded)) << k.what;
        // Reported per second: 75 loaded in a half-second step shows as 150.
        EXPECT_EQ(c.economic.xEnergyBankEntity()->energyProduction().value, n(k.loaded * 2)) << k.what;
    }
}

// Covers the same 10 seconds once as 20 default steps and once as a single long step; both must
// load 20 x 75 = 1500. Bank and cargo are sized at 1e6, so neither limit cuts the amount.
TEST(FactoryProduction, TrainLoadingDoesNotDependOnTheStepLength) {
    EngNotation loaded[2];
    for (int coarse = 0; coarse < 2; ++coarse) {
        Chain c(0);
        c.bank(1e6, 1e6);
        c.cargo(0, 1e6);
        c.addTrain(75);
        if (coarse) {
            // Changed only after Chain's own step has run and put back right after the long one,
            // because DELTA_TIME is shared by the whole process.
            TimeUtils::DELTA_TIME = 10;
            c.h.step();
            TimeUtils::DELTA_TIME = TimeUtils::DELTA_TIME_DEFAULT;
        } else {
            c.h.step(20);
        }
        loaded[coarse] = c.cargoValue();
    }
    EXPECT_EQ(loaded[0], n(1500));
    EXPECT_EQ(loaded[1], loaded[0]);
}

// Offices at 4/s carry 2 a step, just one converter's output. The first converter must use all of
// it, so the second one's 2 end up in its own store.
TEST(FactoryProduction, EarlierConvertersAreServedFirst) {
    Chain c(4);
    GameEntity* second = c.h.build("OreConverter1", Point(8, 8));
    c.h.step();
    const FactoryComponent f = second->factory();
    // Both rates are written after the step, since that step handles the newly built second
    // converter.
    second->ReplaceFactory(n(4), f.protoProductionPerSecond, n(4));
    c.converter->ReplaceFactory(n(4), f.protoProductionPerSecond, n(4));
    c.converter->ReplaceCollectedBuildingEnergy(EngNotation::zero);  // filled in the step above
    c.offices(4);  // two per step: all of the first converter's output
    c.bank(0, 100);
    c.h.step();
    EXPECT_EQ(c.bankValue(), n(2));
    EXPECT_TRUE(c.stored().isZero());
    EXPECT_EQ(second->collectedBuildingEnergy().collected, n(2));
}

}  // namespace
}  // namespace vh
