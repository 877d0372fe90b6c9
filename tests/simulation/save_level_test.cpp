/*
 * Takes a level through a save and a rebuild and compares what comes back with what was recorded.
 * The data takes two routes: a played level is saved to the file and booted from it, or a copy of
 * the last save is edited by hand and booted directly. The results are then read from the live
 * entities, from a fresh capture or from the log. A level has to be booted before its contexts,
 * logic or last save are used. The design rows and the save store are reached through static
 * calls, so a test copies a record before editing it and puts changed rows back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "simulation/entity_service.h"
#include "simulation/save/save_game_system.h"
#include "simulation/save/save_store.h"
#include "support/saved_level.h"
#include "support/test_support.h"

namespace vh {
namespace {

using test::SavedLevel;

// The free opened cells of the level, in layout order.
std::vector<Point> freeCells(SavedLevel& level, int count) {
    // The list may come back shorter than count, even empty, when the level has too few free
    // cells. Callers therefore assert the size or read with at(0), which throws. Freeness is
    // judged at the time of the call, so building on one of the cells does not update the list.
    std::vector<Point> out;
    for (const StationInfo& st : level.layout().stations)
        for (const CellData& c : st.cells)
            if (static_cast<int>(out.size()) < count && level.logic().isCellReady4Building(c.pos))
                out.push_back(c.pos);
    return out;
}

// Makes the record straight from the running entities, without saveNow, so a rebuilt level can be
// compared with the record it was built from.
std::shared_ptr<PlayerSave> captured(SavedLevel& level) {
    return SaveGameService::capture(level.contexts(), level.services().entity);
}

// rfind with position 0 matches only at the start of a line, so the fragment is a prefix and not a
// substring. Lines add up until the log is cleared, which is why the tests clear it before the
// steps they count.
size_t countLines(SavedLevel& level, const std::string& fragment) {
    size_t n = 0;
    for (const std::string& line : level.log().texts(LogLevel::Info))
        if (line.rfind(fragment, 0) == 0) ++n;
    return n;
}

// Per building: its timer and its fuel, in whole seconds.
std::map<std::tuple<std::string, int, int>, std::pair<int, int>> buildingTimers(const PlayerSave& s) {
    // The key holds the id and the cell, so several "Energy1" stay apart and the order of the list
    // does not matter. Two entries with the same id on the same cell would collapse into one.
    std::map<std::tuple<std::string, int, int>, std::pair<int, int>> out;
    for (const BuildingSave& b : s.map.buildings)
        out[{b.id, b.pos.x, b.pos.y}] = {b.secondsLeft, b.fuelSecondsLeft};
    return out;
}

TEST(SaveLevel, ANewGameRunsSavesAndIsRebuiltFromTheFile) {
    SavedLevel level;
    level.bootNewGame();
    ASSERT_EQ(level.contexts().other().currentMapLevelEntity()->mapLevel().data->id, "level0");
    // EngNotation(1, 6) is 1 × 10^6, a million, put in place before the purchases start.
    level.contexts().economic().ReplaceMoney(EngNotation(1, 6));
    const auto cells = freeCells(level, 5);
    ASSERT_EQ(cells.size(), 5u);
    level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[0]);
    level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[1]);
    level.logic().PlayerBuild(GBuilding::get("Research1"), cells[2]);
    level.step(1000);
    // Buildings with running clocks: a converter and a platform with fuel in its tank.
    level.logic().PlayerBuyResearch(GResearch::get("Ship1"));
    level.logic().PlayerBuild(GBuilding::get("OreConverter1"), cells[3]);
    level.logic().PlayerBuild(GBuilding::get("Ship1"), cells[4]);
    level.step(41);
    level.saveNow();

    // Parsed from the file itself, so the later comparison with getLastSave shows that disk and
    // memory hold the same record.
    const auto onDisk = PlayerSave::FromJson(test::readFile(level.savePath()), GGlobal::config, nullptr);
    ASSERT_NE(onDisk, nullptr);
    ASSERT_EQ(onDisk->map.buildings.size(), 5u);
    EXPECT_EQ(onDisk->map.researches, std::vector<ResearchSave>{{"Ship1"}});
    const auto before = buildingTimers(*onDisk);
    ASSERT_TRUE(before.count({"Ship1", cells[4].x, cells[4].y}));
    // The platform must have fuel left at the save. With zero on both sides the timer comparison
    // after the reboot would prove nothing about fuel.
    EXPECT_GT(before.at({"Ship1", cells[4].x, cells[4].y}).second, 0);
    EXPECT_EQ(*onDisk, *SaveStore::getLastSave());
    // Read before the level is booted again, because it sets the limit on what the rebuilt level
    // may have earned. Taken afterwards, it would come from the very level being checked.
    const EngNotation income = level.contexts().economic().minersProduction().value;

    level.bootFromFile();
    const auto after = captured(level);
    EXPECT_EQ(after->map.stations, onDisk->map.stations);
    EXPECT_EQ(after->shared, onDisk->shared);
    // The level's start runs one step, which earns half a second of income.
    EXPECT_LE((after->economic.money - onDisk->economic.money).toDouble(), income.toDouble() + 1e-9);
    EXPECT_GE(after->economic.money, onDisk->economic.money);
    const auto now = buildingTimers(*after);
    ASSERT_EQ(now.size(), before.size());
    // Both clocks are whole seconds and the start runs a step, so one second of drift is allowed:
    // a saved 30 passes as 29, 30 or 31, and 28 fails.
    for (const auto& [key, seconds] : before) {
        ASSERT_TRUE(now.count(key)) << std::get<0>(key);
        EXPECT_LE(std::abs(now.at(key).first - seconds.first), 1) << std::get<0>(key);
        EXPECT_LE(std::abs(now.at(key).second - seconds.second), 1) << std::get<0>(key);
    }
    // level0 teaches: its weed spawn is held off whatever the record says.
    EXPECT_GE(after->spawnWeedSecondsLeft, 999998);
    EXPECT_EQ(after->map.researches, onDisk->map.researches);
    EXPECT_EQ(after->map.upgrades, onDisk->map.upgrades);
    EXPECT_EQ(after->proto, onDisk->proto);
}

TEST(SaveLevel, RequestsAreAnsweredOncePerStepAndDroppedDuringTutorialsAndForcedSteps) {
    SavedLevel level;
    level.bootNewGame();
    OtherContext& other = level.contexts().other();
    GameContext& game = level.contexts().game();

    level.log().clear();
    // The request is made by two routes, the flag and the logic call, before a single step. One
    // line in the log shows that they merge into one save.
    other.isNeedSaveGame(true);
    level.logic().addNeedSaveGame();
    level.step(1);
    EXPECT_EQ(countLines(level, "Saving at: "), 1u);

    struct Case {
        const char* name;
        bool tutorial;
        bool forced;
    };
    for (const Case c : {Case{"tutorial", true, false}, Case{"forced step", false, true}}) {
        level.log().clear();
        if (c.tutorial) level.startTutorial("intro");
        const auto lastSave = game.currentTime().time;
        // Time moves on before the request, so a currentTime stamped in spite of the dropped save
        // would differ from lastSave.
        level.utcClock().advanceSeconds(60);
        level.logic().addNeedSaveGame();
        if (c.forced)
            level.logic().ForcedTick();
        else
            level.step(1);
        EXPECT_EQ(countLines(level, "Saving at: "), 0u) << c.name;
        // The request must be gone and not just postponed. A flag left standing would trigger a
        // save at a later step, once the tutorial is over.
        EXPECT_FALSE(other.isNeedSaveGame()) << c.name;
        EXPECT_EQ(game.currentTime().time, lastSave) << c.name;
        // The tutorial has to end before the next case, or the forced step would run inside it and
        // could pass for the wrong reason. It also puts "intro" among the completed tutorials
        // checked at the end.
        if (c.tutorial) level.finishTutorial();
    }
    level.saveNow();
    EXPECT_EQ(countLines(level, "Saving at: "), 1u);
    EXPECT_EQ(SaveStore::getLastSave()->tutorial.completed, std::vector<std::string>{"intro"});
}

TEST(SaveLevel, TheCaptureLeavesOutWhatIsGoingAndKeepsWhatIsHurt) {
    SavedLevel level;
    level.bootNewGame();
    GameContext& game = level.contexts().game();
    level.contexts().economic().ReplaceMoney(EngNotation(1, 6));
    const auto cells = freeCells(level, 2);
    level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[0]);
    level.logic().PlayerBuild(GBuilding::get("Energy1"), cells[1]);
    GameEntity* going = level.logic().GetBuildingEntityAt(cells[1]);
    ASSERT_NE(going, nullptr);
    // The entity is only flagged and still stands in its context, so the capture has to leave it
    // out by the flag.
    going->isRemoved(true);

    // Any obstacle of four or more hit points loses one; one of the small ones is destroyed.
    GameEntity* large = nullptr;
    GameEntity* small = nullptr;
    for (ecs::Entity* e : game.GetGroup(GameMatcher::Obstacle())) {
        auto* g = static_cast<GameEntity*>(e);
        if (g->obstacle().totalHp >= 4 && !large) large = g;
        if (g->obstacle().totalHp == 1 && !small) small = g;
    }
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    // The arguments are total and remaining hit points. The record stores the difference as
    // damage: 4 in total with 3 left is saved as 1.
    large->ReplaceObstacle(large->obstacle().totalHp, large->obstacle().totalHp - 1);
    const Point smallAt = small->position().value;
    // A destroyed obstacle carries this component in place of the obstacle one. The record must
    // still list its cell, with damage 1, or it would stand whole again after a load.
    small->AddDestroyedObstacle(1);
    small->RemoveObstacle();

    const auto s = captured(level);
    ASSERT_EQ(s->map.buildings.size(), 1u);
    EXPECT_EQ(s->map.buildings[0].pos, cells[0]);
    // Vector equality covers order and length: the hurt obstacle comes before the destroyed one,
    // and the untouched obstacles are not listed at all.
    EXPECT_EQ(s->map.obstacles, (std::vector<ObstacleSave>{{large->position().value, 1}, {smallAt, 1}}));
    EXPECT_TRUE(s->view.initialized);
    EXPECT_EQ(s->version, 3);
}

TEST(SaveLevel, ARecordThatNoLongerFitsTheLevelStillBuilds) {
    SavedLevel level;
    level.bootNewGame();
    auto s = std::make_shared<PlayerSave>(*SaveStore::getLastSave());
    const Point cell = freeCells(level, 1).at(0);
    GameEntity* obstacleCell = nullptr;
    // Two or more hit points are required so that full damage differs from a single hit.
    for (ecs::Entity* e : level.contexts().game().GetGroup(GameMatcher::Obstacle()))
        if (!obstacleCell && static_cast<GameEntity*>(e)->obstacle().totalHp >= 2)
            obstacleCell = static_cast<GameEntity*>(e);
    ASSERT_NE(obstacleCell, nullptr);
    const Point rock = obstacleCell->position().value;
    const int rockHp = obstacleCell->obstacle().totalHp;
    const Point outside{500, 500};
    const int plates = s->shared.plates;

    // The same cell is listed twice: the first entry has to build it and the second has to be
    // refused with an error.
    s->map.builtCells = {{outside, 1}, {outside, 1}};
    s->map.obstacles = {{rock, rockHp}, {{-400, -400}, 1}};
    // The second weed grows on a cell that exists only through builtCells, so the cells have to be
    // restored before the weeds. The third has no cell and is only logged.
    s->map.weeds = {{cell, 1, 90}, {outside, 2, 0}, {{-300, 7}, 1, 5}};
    // The unknown building follows a valid one on the same cell. It must be skipped without
    // stopping the load or displacing the miner.
    s->map.buildings = {{"Energy1", cell, 0, 0, {}}, {"NoSuchBuilding", cell, 0, 0, {}}};
    s->map.upgrades = {{"no_such_upgrade", 2}};
    s->map.researches = {{"no_such_research"}};
    s->proto.buildings = {{"NoSuchBuilding", 3}};
    // Five seconds is far from the long wait expected below, so a timer taken from the record
    // would be noticed.
    s->spawnWeedSecondsLeft = 5;
    level.bootFromRecord(s);

    GameContext& game = level.contexts().game();
    LogCapture& log = level.log();
    for (const char* line :
         {"wtf double build cell: ", "cant create obstacle at ", "cant create weed at ",
          "unknown building NoSuchBuilding", "unknown upgrade no_such_upgrade",
          "unknown research no_such_research", "unknown building prototype NoSuchBuilding"})
        EXPECT_TRUE(log.contains(LogLevel::Error, line)) << line;
    // With the outside cell listed twice, one cell stands and the plate count ends one above the
    // record's.
    EXPECT_EQ(game.plates().value, plates + 1);
    size_t cellsAtOutside = 0;
    for (GameEntity* e : GetEntitiesWithPosition(game, outside).entities())
        if (e->hasCell()) ++cellsAtOutside;
    EXPECT_EQ(cellsAtOutside, 1u);

    // Fully damaged: restored destroyed.
    bool destroyed = false;
    for (GameEntity* e : GetEntitiesWithPosition(game, rock).entities())
        destroyed |= e->hasDestroyedObstacle();
    EXPECT_TRUE(destroyed);

    // Weeds: the young one has its saved timer, the grown one none, and each takes its cell's station.
    GameEntity* young = nullptr;
    GameEntity* grown = nullptr;
    for (ecs::Entity* e : game.GetGroup(GameMatcher::Weed())) {
        auto* g = static_cast<GameEntity*>(e);
        (g->weed().level == 1 ? young : grown) = g;
    }
    ASSERT_NE(young, nullptr);
    ASSERT_NE(grown, nullptr);
    EXPECT_NEAR(level.services().entity.getTimerLeftSeconds(*young, -1), 90, 1);
    EXPECT_FALSE(grown->hasTimer());
    EXPECT_EQ(young->position().station, level.logic().GetCell(cell)->position().station);
    // Index 1 is the station that builtCells gave to the outside cell.
    EXPECT_EQ(grown->position().station->index, 1);
    // The building under the young weed is blocked.
    GameEntity* miner = level.logic().GetBuildingEntityAt(cell);
    ASSERT_NE(miner, nullptr);
    EXPECT_TRUE(miner->isBlocked());

    // level0 teaches: the weed spawn waits, and engineers work 300 s.
    EXPECT_GT(level.services().entity.getTimerLeftSeconds(*game.weedSpawnEntity(), 0), 999990);
    for (ecs::Entity* e : game.GetGroup(GameMatcher::BuildingProto())) {
        const auto& p = static_cast<GameEntity*>(e)->buildingProto();
        if (p.data->type == BuildingType::Engineers) {
            EXPECT_EQ(p.baseLifetimeSeconds, 300.0f) << p.data->id;
        }
    }
    // No train: the train's bank holds nothing.
    EXPECT_TRUE(level.contexts().economic().xEnergyBankEntity()->energy().maxValue.Equals(EngNotation::zero));
}

TEST(SaveLevel, UpgradesResearchesAndLevelsComeBackFromTheRecord) {
    SavedLevel level;
    level.bootNewGame();
    auto s = std::make_shared<PlayerSave>(*SaveStore::getLastSave());
    s->shared.currentLevel3 = "level1";
    s->shared.completedLevels = {"level0"};
    s->map.stations = {{"alpha", true}};
    const GUpgrade* upgrade = nullptr;
    // The upgrade is picked by its properties, not by id. It needs a building, whose production is
    // compared at the end.
    for (const GUpgrade* u : GUpgrade::items())
        if (!upgrade && u->type == UpgradeType::Production && u->maxLevel >= 2 && !u->buildings.empty())
            upgrade = u;
    ASSERT_NE(upgrade, nullptr);
    const GResearch* research = GResearch::items().front();
    // Five levels too many: with a maxLevel of 2 the record says 7, and the capture must say 2.
    s->map.upgrades = {{upgrade->id, upgrade->maxLevel + 5}};
    s->map.researches = {{research->id}};
    s->map.completedGoals = {GGoal::items().front()->id};
    level.bootFromRecord(s);

    OtherContext& other = level.contexts().other();
    EXPECT_EQ(other.currentMapLevelEntity()->mapLevel().data->id, "level1");
    for (const GLevel* row : GLevel::items()) {
        OtherEntity* e = nullptr;
        for (ecs::Entity* x : other.GetGroup(OtherMatcher::MapLevel()))
            if (static_cast<OtherEntity*>(x)->mapLevel().data == row) e = static_cast<OtherEntity*>(x);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->isCompleted(), row->id == "level0") << row->id;
        // Completing level0 opens level1 but not level2, so only the last of these stays closed.
        EXPECT_EQ(e->isAvailable(), row->id != "level2") << row->id;
    }
    const auto after = captured(level);
    // A level beyond the last is clamped, and is logged.
    EXPECT_EQ(after->map.upgrades, (std::vector<UpgradeSave>{{upgrade->id, upgrade->maxLevel}}));
    EXPECT_TRUE(level.log().contains(LogLevel::Error, "above its last level"));
    EXPECT_EQ(after->map.researches, (std::vector<ResearchSave>{{research->id}}));
    // The list may hold null entries, which are passed over.
    for (const GBuilding* b : research->buildings)
        if (b) {
            EXPECT_TRUE(EntityService::protoOf(b)->buildingProto().isUnlocked) << b->id;
        }
    const GBuilding* boosted = upgrade->buildings.front();
    EXPECT_GT(EntityService::protoOf(boosted)->buildingProto().production, boosted->production);
}

// A lifetime upgrade bought far past what an int of seconds holds (an unlimited upgrade, a design
// that multiplies steeply) gives the longest lifetime there is, not a negative one.
TEST(SaveLevel, ALifetimeUpgradeFarPastTheIntRangeGivesTheLongestLifetime) {
    SavedLevel level;  // loads the design data the search below reads
    GUpgrade* lifetime = nullptr;
    for (GUpgrade* u : GUpgrade::items()) {
        if (lifetime == nullptr && u->type == UpgradeType::Lifetime && !u->buildings.empty() &&
            u->buildings.front()->lifetime > 0)
            lifetime = u;
    }
    ASSERT_NE(lifetime, nullptr);
    // The design values for this test only, put back however it ends.
    struct Restore {
        GUpgrade& u;
        // These initialisers copy the design values when restore is created, so it must exist
        // before the assignments below. They read u, which therefore has to be declared first.
        float mult = u.modifierMult;
        int maxLevel = u.maxLevel;
        // A failed ASSERT returns from the test early, and the destructor still runs. Without it
        // the changed row would leak into later tests of the same process.
        ~Restore() {
            u.modifierMult = mult;
            u.maxLevel = maxLevel;
        }
    } restore{*lifetime};
    lifetime->modifierMult = 10.0f;
    // Raised to match the level 100 in the record. A lower limit would clamp the level, as the
    // previous test shows, and the lifetime would stop growing early. The row is changed before
    // the boot that reads it.
    lifetime->maxLevel = 100;

    level.bootNewGame();
    auto s = std::make_shared<PlayerSave>(*SaveStore::getLastSave());
    s->map.upgrades = {{lifetime->id, 100}};
    level.bootFromRecord(s);
    const GBuilding* building = lifetime->buildings.front();
    // A float cannot hold 2147483647, so the cast rounds it up to 2147483648. The expected value
    // goes through the same cast and can be compared exactly.
    EXPECT_EQ(EntityService::protoOf(building)->buildingProto().lifetimeSeconds,
              static_cast<float>(std::numeric_limits<int>::max()))
        << building->id;
}

}  // namespace
}  // namespace vh
