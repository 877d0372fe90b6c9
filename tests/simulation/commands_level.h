/*
 * Starts a playable level in the constructor: it loads the design data, writes the level and
 * ascension into a fresh save record and starts a LevelSession from that record. Tests then work
 * through the references into the session's contexts, services and logic, setting credits or
 * science directly and moving time on with step or with a command that steps the logic. The
 * destructor stops the session.
 */
#pragma once
// A headless level built by level creation from a new game's record on one of the packed level
// maps: real stations, obstacles, level rewards, the train's entity and the map's search radius.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/design_data.h"
#include "data/level_data.h"
#include "data/static_database.h"
#include "model/contexts.h"
#include "platform/platform.h"
#include "simulation/economic_service.h"
#include "simulation/entity_links.h"
#include "simulation/fixed_clock.h"
#include "simulation/level_session.h"
#include "simulation/map_logic.h"
#include "simulation/save/player_save.h"
#include "simulation/save/save_store.h"
#include "simulation/services.h"

namespace vh::test {

class MapLevel {
  public:
    // Failures throw because a GoogleTest ASSERT returns from its function and cannot be used in a
    // constructor. The record has to be filled in before session.start, which takes it.
    explicit MapLevel(std::string_view levelId = "level1", int ascension = 0) {
        const auto result = StaticDatabase::init();
        if (!result.ok) throw std::runtime_error("design data did not load: " + result.error);
        level = &GLevel::get(levelId);
        save = SaveStore::createNewGame(nullptr, false);
        save->shared.currentLevel3 = std::string(levelId);
        save->shared.ascension = ascension;
        // Weeds would take cells from the tests at random moments.
        save->spawnWeedSecondsLeft = 100 * 24 * 3600;
        if (!session.start(save)) throw std::runtime_error("no level map " + std::string(levelId));
        map = session.layout();
    }

    ~MapLevel() { session.stop(); }
    // The references of a copy would still lead into the first object's session.
    MapLevel(const MapLevel&) = delete;
    MapLevel& operator=(const MapLevel&) = delete;

    EngNotation money() { return contexts.economic().money().value; }
    EngNotation science() { return contexts.economic().science().value; }
    void setMoney(double v) { contexts.economic().ReplaceMoney(EngNotation(v, 0)); }
    void setScience(double v) { contexts.economic().ReplaceScience(EngNotation(v, 0)); }
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) logic.TickInternal();
    }
    GameEntity* buildingAt(Point p) { return logic.GetBuildingEntityAt(p); }
    // Leaves out entities that are marked removed but still belong to the group.
    int buildingCount() {
        int n = 0;
        for (ecs::Entity* e : contexts.game().GetGroup(GameMatcher::Building())) {
            n += static_cast<GameEntity*>(e)->isRemoved() ? 0 : 1;
        }
        return n;
    }
    // The id must name a station of this level's map, as the result is dereferenced directly.
    StationInfo& station(std::string_view id) { return *map->GetStation(id); }

    ScopedPlatform scopedPlatform;
    ManualFixedClock fixedClock;
    // The clock must stay declared before the session that takes it, and the session before the
    // references drawn from it.
    LevelSession session{fixedClock};
    Contexts& contexts = session.contexts();
    Services& services = session.services();
    MapLogic& logic = session.logic();
    LevelData* map = nullptr;
    const GLevel* level = nullptr;
    std::shared_ptr<PlayerSave> save;
};

}  // namespace vh::test
