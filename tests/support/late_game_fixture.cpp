/*
 * Makes a player's record in memory and boots a level from it. The record starts as a new game,
 * gets its progress and currencies, then the stations of the level's layout, and last the
 * buildings, researches and upgrades. Placement rests on two sets of points: cells without an
 * obstacle, and cells already taken. The converter pass must run before the filling pass, which
 * takes every free cell that is left.
 */
#include "late_game_fixture.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/design_data.h"
#include "data/level_data.h"
#include "data/records.h"
#include "saved_level.h"
#include "simulation/save/save_store.h"

namespace vh::test {

namespace {

// The highest tier of a kind that the design data has, from `top` down.
std::string tier(const char* kind, int top) {
    // Tier 1 is the fallback and is not looked up: tier("Lab", 3) tries Lab3, then Lab2, then
    // returns "Lab1" whether or not the data has it.
    for (int t = top; t > 1; --t) {
        const std::string id = kind + std::to_string(t);
        if (GBuilding::find(id) != nullptr) return id;
    }
    return std::string(kind) + "1";
}

}  // namespace

std::shared_ptr<PlayerSave> LateGameFixture::record() {
    auto s = SaveStore::createNewGame(nullptr, false);
    s->shared.currentLevel3 = kLevel;
    s->shared.completedLevels = {"level0", "level1"};
    s->shared.goldCoins = 500;
    s->economic.money = EngNotation(4.2, 27);
    s->economic.science = EngNotation(1.7, 21);
    s->map.gameDuration = 3.1e6;
    // Weeds would take cells at random moments; this level is about the economy.
    s->spawnWeedSecondsLeft = 1000 * 24 * 3600;
    for (const GTutorial* row : GTutorial::items())
        if (!row->threadId.empty()) s->tutorial.completed.push_back(row->threadId);

    const auto layout = LevelData::fromMap(kLevel);
    // Without a layout the record goes back early, with no station, building, research or upgrade
    // added here.
    if (layout == nullptr) return s;
    s->map.stations.clear();
    std::unordered_set<Point> free;
    for (const StationInfo& st : layout->stations) {
        s->map.stations.push_back({st.data->id, false});
        // Cells with an obstacle on them never enter the set, so neither pass below builds there.
        for (const CellData& c : st.cells)
            if (c.obstacleHP == 0) free.insert(c.pos);
    }

    const std::string converter = tier("OreConverter", 7);
    const std::vector<std::string> ships = {tier("Ship", 14), tier("Ship", 13), tier("Ship", 12),
                                            tier("Ship", 11)};
    const std::string office = tier("Office", 7);
    const std::string battery = tier("Battery", 7);
    const std::string miner = tier("Energy", 6);
    const std::string lab = tier("Research", 5);
    const int tank = 3600;

    std::unordered_set<Point> used;
    const auto place = [&](const std::string& id, Point p, int seconds, int fuel) {
        s->map.buildings.push_back({id, p, seconds, fuel, EngNotation::zero});
        used.insert(p);
    };
    // Converters on a grid of every third cell, ringed by platforms where the ring is free.
    for (const StationInfo& st : layout->stations) {
        for (const CellData& c : st.cells) {
            const Point p = c.pos;
            // The remainder of a negative number is negative in C++, so 3 is added and the
            // remainder taken again: x = -2 gives -2, then 1, and falls on the same grid as 1 and
            // 4.
            if (!free.count(p) || used.count(p) || ((p.x % 3) + 3) % 3 != 1 || ((p.y % 3) + 3) % 3 != 1)
                continue;
            place(converter, p, 0, 0);
            int n = 0;
            for (const Point side : Point::getPositionFromDirections(p)) {
                if (!free.count(side) || used.count(side)) continue;
                // Tanks a minute apart, so platforms run dry on different steps.
                place(ships[static_cast<size_t>(n) % ships.size()], side, 0, tank - 60 * n);
                // Counts platforms placed, not sides tried, so a blocked side skips no tier; a
                // fifth platform would start again at the first ship.
                ++n;
            }
        }
    }
    // Every station gets a refiller; the rest of the cells take the other kinds in turn.
    bool engineers = false;
    for (const StationInfo& st : layout->stations) {
        bool refiller = false;
        int n = 0;
        for (const CellData& c : st.cells) {
            const Point p = c.pos;
            if (!free.count(p) || used.count(p)) continue;
            if (!refiller) {
                place("Refiller1", p, 0, 0);
                refiller = true;
            } else if (!engineers) {
                place("Engineers1", p, 0, 0);
                engineers = true;
            } else {
                // The turn restarts on each station, since n does: office, battery, two miners,
                // lab, office, then office again for the seventh cell.
                const std::string* kinds[] = {&office, &battery, &miner, &miner, &lab, &office};
                place(*kinds[n++ % 6], p, 0, 0);
            }
        }
    }
    s->map.buildings.push_back({tier("Train", 4), {0, 0}, 0, 0, EngNotation::zero});

    for (const GResearch* r : GResearch::items()) s->map.researches.push_back({r->id});
    for (const GUpgrade* u : GUpgrade::items()) {
        // A negative maximum means no cap, so the level is 40; a maximum of 10 gives 10, and a
        // maximum of 0 leaves the upgrade out.
        const int level = u->maxLevel < 0 ? kUpgradeLevel : std::min(kUpgradeLevel, u->maxLevel);
        if (level > 0) s->map.upgrades.push_back({u->id, level});
    }
    return s;
}

int LateGameFixture::boot(SavedLevel& level) {
    level.bootFromRecord(record());
    int n = 0;
    for (ecs::Entity* raw : level.contexts().game().GetGroup(GameMatcher::Building())) {
        // Entities in the group that are already marked removed are not counted.
        n += static_cast<GameEntity*>(raw)->isRemoved() ? 0 : 1;
    }
    return n;
}

}  // namespace vh::test
