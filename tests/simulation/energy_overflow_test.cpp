// A full bank with full converter stores: the overflow stays on from step to step, so the
// platforms stay idle instead of burning fuel for ore that nobody keeps.
#include <gtest/gtest.h>

#include "data/design_data.h"
#include "simulation/time_utils.h"
#include "support/level_harness.h"

namespace vh {
namespace {

using test::LevelHarness;

// The regular step and the catch-up's coarse steps alike.
class EnergyOverflow : public ::testing::TestWithParam<double> {
  protected:
    void TearDown() override { TimeUtils::DELTA_TIME = TimeUtils::DELTA_TIME_DEFAULT; }
};

TEST_P(EnergyOverflow, FullBankAndStoreKeepThePlatformIdleStepAfterStep) {
    LevelHarness h(LevelHarness::Options{.money = 1e6});
    GameEntity* converter = h.build("OreConverter1", Point(0, 0), 1000000);
    GameEntity* ship = h.build("Ship1", Point(1, 0), 0, 100000);
    ASSERT_NE(h.build("Office1", Point(5, 5)), nullptr);
    ASSERT_NE(h.build("Battery1", Point(6, 5)), nullptr);
    ASSERT_NE(converter, nullptr);
    ASSERT_NE(ship, nullptr);
    h.step(4);  // the timers of the new buildings expire and the rates sync
    EconomicEntity& bank = *h.contexts.economic().energyBankEntity();
    const EngNotation store = h.proto("OreConverter1").buildingProto().warehouse;
    converter->ReplaceCollectedBuildingEnergy(store);
    bank.ReplaceEnergy(bank.energy().maxValue, bank.energy().maxValue);
    TimeUtils::DELTA_TIME = GetParam();

    h.step();  // the ore of this step finds no room: the overflow is seen
    const float fuel = ship->fuel().secondsLeft;
    for (int i = 0; i < 20; ++i) {
        h.step();
        SCOPED_TRACE(i);
        EXPECT_GT(bank.overflow().value, 0.0) << "the flag does not drop while nothing has room";
        EXPECT_FALSE(ship->fuel().working);
        EXPECT_EQ(ship->fuel().secondsLeft, fuel) << "an idle platform burns nothing";
    }

    // Collecting the store gives the ore room again: the platform works and burns.
    converter->ReplaceCollectedBuildingEnergy(EngNotation::zero);
    h.step(2);
    EXPECT_TRUE(ship->fuel().working);
    EXPECT_LT(ship->fuel().secondsLeft, fuel);
}

INSTANTIATE_TEST_SUITE_P(StepLengths, EnergyOverflow,
                         ::testing::Values(TimeUtils::DELTA_TIME_DEFAULT, 5.0, 120.0));

}  // namespace
}  // namespace vh
