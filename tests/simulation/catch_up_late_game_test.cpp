#include <gtest/gtest.h>

#include "platform/clock.h"
#include "simulation/offline_catch_up.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"

namespace vh {
namespace {

size_t entities(Contexts& c) {
    return c.game().GetEntities().size() + c.economic().GetEntities().size() +
           c.other().GetEntities().size() + c.input().GetEntities().size();
}

// A long absence on a full map: the economy keeps running (platforms run dry and are refuelled)
// and nothing piles up.
TEST(CatchUpLateGame, ADayAwayEarnsAndLeavesNoEntitiesBehind) {
    test::SavedLevel level;
    const int buildings = test::LateGameFixture::boot(level);
    EXPECT_GE(buildings, 300);
    const size_t before = entities(level.contexts());

    const int64_t now = level.utcClock().utcTicks();
    level.contexts().economic().ReplaceLastWorldTime(UtcTime(now - 24LL * 3600 * kTicksPerSecond));
    const CatchUpReport report = OfflineCatchUp::resumeGame(level.logic(), true);
    EXPECT_EQ(report.steps, 8641);
    // Refuelling the top platforms costs more than this map's miners earn; the bank carries it.
    EXPECT_GT(report.moneyAfter, EngNotation::zero);
    EXPECT_GT(report.scienceEarned(), EngNotation::zero);
    EXPECT_TRUE(report.showWelcomeBack);
    EXPECT_EQ(entities(level.contexts()), before);
    EXPECT_TRUE(level.log().errors().empty()) << level.log().errors().front();
}

}  // namespace
}  // namespace vh
