#pragma once
// A headless level for simulation tests and benchmarks: a test platform, the packed design data,
// fresh contexts holding the economy, one prototype per building row and one upgrade entity per
// upgrade row, an open station of width × height cells from (0, 0), and a level session driven by
// a manual fixed-step clock.
#include <memory>
#include <string_view>

#include "model/contexts.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "simulation/fixed_clock.h"
#include "simulation/level_session.h"
#include "simulation/map_logic.h"
#include "simulation/services.h"

namespace vh::test {

class LevelHarness {
  public:
    struct Options {
        int width = 12;
        int height = 12;
        int ascension = 0;
        double money = 0;
    };

    LevelHarness() : LevelHarness(Options{}) {}
    explicit LevelHarness(const Options& options);
    ~LevelHarness();
    LevelHarness(const LevelHarness&) = delete;
    LevelHarness& operator=(const LevelHarness&) = delete;

    // The building of row id at pos through the entity service, or nullptr when refused.
    GameEntity* build(std::string_view id, Point pos, int lifetimeSecondsLeft = 0, int fuelSecondsLeft = 0);
    GameEntity& proto(std::string_view id);
    GameEntity& upgrade(std::string_view id);
    // A running store item, as the store makes it: Store, StoreLevel and, when seconds > 0, a timer.
    OtherEntity& addStoreItem(std::string_view id, int level = 1, double seconds = 0);

    EngNotation money() { return contexts.economic().money().value; }
    void setMoney(const EngNotation& v) { contexts.economic().ReplaceMoney(v); }
    // Moves the fixed-step clock by seconds and lets the level catch up.
    void advance(double seconds) {
        fixedClock.advance(seconds);
        logic.Tick();
    }
    // One step regardless of the fixed-step clock.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) logic.TickInternal();
    }
    ManualClock& utcClock();
    const GStation& station() const { return *station_; }

    ScopedPlatform scopedPlatform;
    ManualFixedClock fixedClock;
    LevelSession session{fixedClock};
    Contexts& contexts = session.contexts();
    Services& services = session.services();
    MapLogic& logic = session.logic();
    EntityService& entities = services.entity;
    EconomicService& economic = services.economic;

  private:
    const GStation* station_ = nullptr;
};

}  // namespace vh::test
