// The systems that skip a step while nothing they read has changed: long absences on a full map,
// with the player changing the colony between them, go step for step and bit for bit as the
// plain step loop goes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/design_data.h"
#include "platform/clock.h"
#include "simulation/change_watch.h"
#include "simulation/entity_service.h"
#include "simulation/offline_catch_up.h"
#include "simulation/save/save_game_system.h"
#include "simulation/time_utils.h"
#include "support/late_game_fixture.h"
#include "support/saved_level.h"

namespace vh {
namespace {

// Hands every value the skipping systems read or write to sink(label, value), exactly: fuel,
// stores, factories, prototypes, timers, money, both banks and the offices' statistics.
template <class Sink>
void visitState(test::SavedLevel& level, Sink&& sink) {
    for (ecs::Entity* raw : level.contexts().game().GetEntities()) {
        auto* e = static_cast<GameEntity*>(raw);
        sink("entity", static_cast<double>(e->creationIndex()));
        if (e->hasFuel()) {
            sink("fuel", e->fuel().secondsLeft);
            sink("working", e->fuel().working ? 1.0 : 0.0);
        }
        if (e->isOutOfFuel()) sink("dry", 1.0);
        if (e->hasShip()) sink("ship", e->ship().effectiveProduction);
        if (e->hasCollectedBuildingEnergy()) sink("store", e->collectedBuildingEnergy().collected);
        if (e->hasFactory()) {
            sink("factory", e->factory().notClampedProductionPerSecond);
            sink("factory own", e->factory().protoProductionPerSecond);
            sink("factory output", e->factory().productionPerSecond);
        }
        if (e->hasBuildingProto()) {
            sink("proto production", e->buildingProto().production);
            sink("proto warehouse", e->buildingProto().warehouse);
            sink("proto lifetime", e->buildingProto().lifetimeSeconds);
        }
        if (e->hasTimer()) sink("timer", e->timer().expiresAtTime);
    }
    EconomicContext& economic = level.contexts().economic();
    sink("money", economic.money().value);
    sink("science", economic.science().value);
    for (EconomicEntity* bank : {economic.energyBankEntity(), economic.xEnergyBankEntity()}) {
        sink("bank", bank->energy().value);
        sink("bank max", bank->energy().maxValue);
        if (bank->hasOverflow()) sink("overflow", bank->overflow().value);
        if (bank->hasEnergyProduction()) sink("bank rate", bank->energyProduction().value);
    }
    if (economic.hasOfficesStats()) {
        const OfficesStatsComponent& s = economic.officesStats();
        for (const EngNotation& v : {s.productionA, s.productionB, s.productionC, s.rate}) sink("offices", v);
    }
}

// The values as text (to read on a failure), the number of ships burning fuel, and the save.
struct Outcome {
    std::vector<std::string> values;
    int working = 0;
    std::string save;
};

Outcome outcomeOf(test::SavedLevel& level) {
    Outcome out;
    struct Sink {
        Outcome& out;
        void operator()(const char* label, const EngNotation& v) const {
            char text[96];
            std::snprintf(text, sizeof text, "%s %a@%d", label, v.m, v.o);
            out.values.push_back(text);
        }
        void operator()(const char* label, double v) const {
            char text[64];
            std::snprintf(text, sizeof text, "%s %a", label, v);
            out.values.push_back(text);
            if (std::strcmp(label, "working") == 0 && v != 0.0) ++out.working;
        }
    };
    visitState(level, Sink{out});
    out.save = SaveGameService::capture(level.contexts(), level.services().entity)->ToJson();
    return out;
}

// The same values folded into one number, cheap enough to take after every step.
uint64_t digestOf(test::SavedLevel& level) {
    struct Sink {
        uint64_t h = 1469598103934665603ull;
        void mix(uint64_t x) { h = (h ^ x) * 1099511628211ull; }
        void operator()(const char*, double v) {
            uint64_t x;
            std::memcpy(&x, &v, sizeof x);
            mix(x);
        }
        void operator()(const char* label, const EngNotation& v) {
            (*this)(label, v.m);
            mix(static_cast<uint64_t>(static_cast<int64_t>(v.o)));
        }
    } sink;
    visitState(level, sink);
    return sink.h;
}

// The catch-up the game runs on return, over the given absence.
void awayFor(test::SavedLevel& level, double seconds) {
    const int64_t now = level.utcClock().utcTicks();
    level.contexts().economic().ReplaceLastWorldTime(
        UtcTime(now - static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond))));
    OfflineCatchUp::resumeGame(level.logic(), true);
}

// The catch-up's loop at the given step, with the state after every step.
void traceSteps(test::SavedLevel& level, double delta, int steps, std::vector<uint64_t>& trace) {
    TimeUtils::DELTA_TIME = delta;
    for (int i = 0; i < steps; ++i) {
        level.logic().ForcedTick();
        trace.push_back(digestOf(level));
    }
    TimeUtils::DELTA_TIME = TimeUtils::DELTA_TIME_DEFAULT;
}

struct Placed {
    Point at;
    const GBuilding* data = nullptr;
};

// The first converter with a platform, and that platform.
std::pair<Placed, Placed> firstDock(test::SavedLevel& level) {
    for (ecs::Entity* raw : level.contexts().game().GetGroup(GameMatcher::Factory())) {
        auto* converter = static_cast<GameEntity*>(raw);
        for (const GameEntityRef& ref : *converter->linkedBuildings().entities) {
            if (GameEntity* ship = ref.get()) {
                return {{converter->position().value, converter->building().data},
                        {ship->position().value, ship->building().data}};
            }
        }
    }
    return {};
}

// A production upgrade of the given building that can still be bought.
const GUpgrade* productionUpgrade(test::SavedLevel& level, const GBuilding* building) {
    for (const GUpgrade* u : GUpgrade::items()) {
        if (u->type != UpgradeType::Production) continue;
        const GameEntity* bought = nullptr;
        for (ecs::Entity* raw : level.contexts().game().GetGroup(GameMatcher::Upgrade()))
            if (static_cast<GameEntity*>(raw)->upgrade().data == u) bought = static_cast<GameEntity*>(raw);
        if (bought == nullptr || bought->upgrade().level >= u->maxLevel) continue;
        for (const GBuilding* b : u->buildings)
            if (b == building) return u;
    }
    return nullptr;
}

// A weed sprouts under the ship, as the spawn system puts one there: the ship is blocked.
GameEntity& growWeedOn(test::SavedLevel& level, GameEntity& ship) {
    GameEntity& weed = level.contexts().game().CreateEntity();
    weed.AddWeed(1);
    level.services().entity.addTimerSeconds(weed, 100 * 3600.0);
    weed.AddPosition(ship.position().value, ship.position().station);
    ship.isBlocked(true);
    level.services().entity.updateShipFactories(ship);
    return weed;
}

struct Played {
    std::vector<Outcome> outcomes;  // at the end of each phase
    std::vector<uint64_t> trace;    // after every traced step
};

Played play(bool skipping) {
    ChangeWatch::skipping = skipping;
    Played run;
    test::SavedLevel level;
    test::LateGameFixture::boot(level);
    MapLogic& logic = level.logic();
    const auto look = [&](int minWorking, const char* what) {
        run.outcomes.push_back(outcomeOf(level));
        EXPECT_GE(run.outcomes.back().working, minWorking) << what;
    };

    // Platforms burn until the stores and the bank are full, then idle for the rest of the days.
    awayFor(level, 6 * 24 * 3600.0);
    look(0, "six days away");
    // The train's cargo sold: back from its trip (many steps at the default step), the train
    // loads from the bank, which stops overflowing, and every platform burns until the bank is
    // full again.
    level.contexts().input().CreateEntity().isInputSell(true);
    level.step();
    traceSteps(level, TimeUtils::DELTA_TIME_DEFAULT, 200, run.trace);
    traceSteps(level, 120, 200, run.trace);
    look(0, "the train's trip");
    // A converter and one of its platforms pulled down and built anew, with an empty store and a
    // full tank; another platform refuelled by the player.
    const auto [converter, platform] = firstDock(level);
    EXPECT_NE(platform.data, nullptr);
    if (platform.data != nullptr) {
        logic.PlayerErase({converter.at, platform.at});
        level.step();
        logic.PlayerBuild(*converter.data, converter.at);
        logic.PlayerBuild(*platform.data, platform.at);
    }
    logic.PlayerRefill(firstDock(level).second.at);
    level.step();
    look(1, "an empty store puts its platforms to work");
    // A weed grows on a working platform, as the spawn system puts one there: the platform stops
    // (nothing but its Blocked flag tells), and burns again once the weed is cleared away.
    if (GameEntity* ship = logic.GetBuildingEntityAt(firstDock(level).second.at)) {
        GameEntity& weed = growWeedOn(level, *ship);
        traceSteps(level, TimeUtils::DELTA_TIME_DEFAULT, 50, run.trace);
        look(0, "a weed on a platform");
        logic.playerRemoveWeedMini(weed);
        traceSteps(level, TimeUtils::DELTA_TIME_DEFAULT, 50, run.trace);
        EXPECT_FALSE(ship->isBlocked());
        look(1, "the weed cleared away");
    } else {
        ADD_FAILURE() << "no platform to grow a weed on";
    }
    traceSteps(level, 120, 200, run.trace);
    // Every platform idles (full stores, a full bank); then one converter's store is emptied while
    // weeds hold each of its platforms: no platform works, so the fuel system has nothing to do from
    // step to step. One weed cleared away, its platform burns again at once.
    look(0, "the colony filled up");
    EXPECT_EQ(run.outcomes.back().working, 0) << "every platform idles";
    const Placed dock = firstDock(level).first;
    GameEntity* emptied = logic.GetBuildingEntityAt(dock.at);
    std::vector<GameEntity*> weeds;
    std::vector<Point> platforms;
    if (emptied != nullptr) {
        for (const GameEntityRef& ref : *emptied->linkedBuildings().entities) {
            if (GameEntity* ship = ref.get()) {
                weeds.push_back(&growWeedOn(level, *ship));
                platforms.push_back(ship->position().value);
            }
        }
    }
    if (!weeds.empty()) {
        for (const Point p : platforms) logic.PlayerRefill(p);
        logic.playerCollectBuildingReward(dock.at);
        level.step();
        traceSteps(level, TimeUtils::DELTA_TIME_DEFAULT, 20, run.trace);
        look(0, "a store with room, its platforms held by weeds");
        EXPECT_EQ(run.outcomes.back().working, 0) << "weeds hold every platform with room";
        logic.playerRemoveWeedMini(*weeds.front());
        traceSteps(level, TimeUtils::DELTA_TIME_DEFAULT, 20, run.trace);
        look(1, "one weed under an idle colony cleared away");
    } else {
        ADD_FAILURE() << "no converter with platforms";
    }
    // A short absence at a short step, then the longest.
    awayFor(level, 2 * 3600.0);
    look(0, "two hours away");
    awayFor(level, 20 * 24 * 3600.0);
    level.step(20);
    look(0, "twenty days away");
    // The converters made faster: their prototype, their output and the bank's overflow change.
    const GUpgrade* faster = productionUpgrade(level, converter.data);
    EXPECT_NE(faster, nullptr);
    const auto production = [&] {
        return EntityService::protoOf(converter.data)->buildingProto().production;
    };
    const EngNotation before = production();
    if (faster != nullptr) logic.PlayerBuyUpgrade(*faster);
    EXPECT_GT(production(), before);
    traceSteps(level, 120, 100, run.trace);
    look(0, "faster converters");
    EXPECT_TRUE(level.log().errors().empty()) << level.log().errors().front();
    ChangeWatch::skipping = true;
    return run;
}

TEST(CatchUpSkipping, LongAbsencesGoBitForBitAsThePlainStepLoop) {
    const Played skipped = play(true);
    const Played plain = play(false);
    ASSERT_EQ(skipped.trace.size(), plain.trace.size());
    for (size_t i = 0; i < plain.trace.size(); ++i)
        ASSERT_EQ(skipped.trace[i], plain.trace[i]) << "step " << i;
    ASSERT_EQ(skipped.outcomes.size(), plain.outcomes.size());
    for (size_t k = 0; k < plain.outcomes.size(); ++k) {
        SCOPED_TRACE("phase " + std::to_string(k));
        ASSERT_EQ(skipped.outcomes[k].values.size(), plain.outcomes[k].values.size());
        for (size_t i = 0; i < plain.outcomes[k].values.size(); ++i)
            ASSERT_EQ(skipped.outcomes[k].values[i], plain.outcomes[k].values[i]) << "value " << i;
        EXPECT_EQ(skipped.outcomes[k].save, plain.outcomes[k].save);
    }
}

}  // namespace
}  // namespace vh
