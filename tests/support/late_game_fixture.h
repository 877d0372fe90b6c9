#pragma once
// A late-game level for benchmarks and long-running tests: the largest map with every station
// open, every research bought, every upgrade at a high level, and a building on nearly every free
// cell in working groups (ore converters ringed by platforms, offices, batteries, miners,
// laboratories, a refiller on every station, engineers and a train). Credits and science are
// plentiful, so refuelling never stops for want of money.
#include <memory>

#include "simulation/save/player_save.h"

namespace vh::test {

class SavedLevel;

struct LateGameFixture {
    // The level of the record and the upgrade level it asks for (capped at each row's maximum).
    static constexpr const char* kLevel = "level2";
    static constexpr int kUpgradeLevel = 40;

    // The record; the design data must be loaded (a SavedLevel loads it).
    static std::shared_ptr<PlayerSave> record();
    // Boots level from the record and returns the number of buildings standing.
    static int boot(SavedLevel& level);
};

}  // namespace vh::test
