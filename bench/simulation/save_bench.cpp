// Saving and loading on a late-game level: every station of the largest map open, a building on
// nearly every cell, every research, upgrades bought, extension cells, weeds and store items.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "data/design_data.h"
#include "data/records.h"
#include "simulation/save/save_game_system.h"
#include "simulation/save/save_store.h"
#include "support/saved_level.h"

namespace vh {
namespace {

// Times the parts of a save and a load separately, then each path end to end. A made-up record is
// booted into a level and captured again, and the benchmarks share that one level and record
// through lateGame(). Capture and the full save read the live level, serialising and parsing work
// from the stored record, and the load benchmark saves once and then boots the same level from
// that file over and over.
std::shared_ptr<PlayerSave> lateGameRecord(test::SavedLevel& level) {
    level.bootNewGame();
    // The edits below go to a copy, not to the record the store returned; whatever they leave
    // alone keeps its new-game value.
    auto s = std::make_shared<PlayerSave>(*SaveStore::getLastSave());
    s->shared.currentLevel3 = "level2";
    s->shared.completedLevels = {"level0", "level1"};
    s->shared.goldCoins = 12345;
    s->shared.storePurchases = {{"research_boost", 3000, 1}, {"transport_boost", 600, 2}};
    s->economic.money = EngNotation(4.2, 27);
    s->economic.science = EngNotation(1.7, 21);
    s->map.gameDuration = 3.1e6;
    // The new game's stations go first, so the list holds just those of the level2 layout.
    s->map.stations.clear();
    auto layout = LevelData::fromMap("level2");
    const char* kinds[] = {"Energy", "Office", "Battery", "OreConverter", "Ship", "Ship"};
    int n = 0;
    for (const StationInfo& st : layout->stations) {
        s->map.stations.push_back({st.data->id, false});
        for (const CellData& c : st.cells) {
            ++n;
            // Every 17th cell gets a weed instead of a building: n = 17 gives 2 as its second
            // value, n = 34 gives 1.
            if (n % 17 == 0) {
                s->map.weeds.push_back({c.pos, 1 + n % 2, 300});
                continue;
            }
            // The id follows from the cell's count: n = 6 gives "Energy3" turned by 90, n = 4
            // gives "Ship1" with 100 as its fourth value.
            const std::string id = std::string(kinds[n % 6]) + std::to_string(1 + n % 4);
            s->map.buildings.push_back(
                {id, c.pos, n % 3 == 0 ? 90 : 0, n % 6 >= 4 ? 100 : 0, EngNotation(n, 3)});
        }
    }
    // A block 20 wide and 15 high, from (40, 40) to (59, 54).
    for (int i = 0; i < 300; ++i) s->map.builtCells.push_back({{40 + i % 20, 40 + i / 20}, 1});
    for (const GResearch* r : GResearch::items()) s->map.researches.push_back({r->id});
    for (const GUpgrade* u : GUpgrade::items())
        s->map.upgrades.push_back({u->id, std::max(1, std::min(5, u->maxLevel))});
    for (const GBuilding* b : GBuilding::items()) s->proto.buildings.push_back({b->id, 3});
    s->map.buildings.push_back({"Train3", {0, 0}, 40, 0, {}});
    return s;
}

struct LateGame {
    test::SavedLevel level;
    std::shared_ptr<PlayerSave> record;
    LateGame() {
        record = lateGameRecord(level);
        level.bootFromRecord(record);
        level.log().clear();
        // The hand-made record is replaced by what a capture of the running level yields, so
        // serialising and parsing handle a record in the form a save writes.
        record = SaveGameService::capture(level.contexts(), level.services().entity);
    }
};

LateGame& lateGame() {
    // Built on the first call, which each benchmark makes before its timed loop, so the boot is in
    // no timing.
    static LateGame game;
    return game;
}

void BM_SaveCapture(benchmark::State& state) {
    LateGame& g = lateGame();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveGameService::capture(g.level.contexts(), g.level.services().entity));
    state.counters["buildings"] = static_cast<double>(g.record->map.buildings.size());
}
BENCHMARK(BM_SaveCapture)->Unit(benchmark::kMicrosecond);

void BM_SaveSerialise(benchmark::State& state) {
    LateGame& g = lateGame();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string json = g.record->ToJson();
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveSerialise)->Unit(benchmark::kMicrosecond);

// What a player waits for: capture, the "Save: " log line, the flushed write and the rename.
void BM_SaveFull(benchmark::State& state) {
    LateGame& g = lateGame();
    for (auto _ : state) {
        g.level.saveNow();
        // Cleared in every pass, so log lines don't pile up over the run.
        g.level.log().clear();
    }
}
BENCHMARK(BM_SaveFull)->Unit(benchmark::kMillisecond);

void BM_LoadParse(benchmark::State& state) {
    LateGame& g = lateGame();
    const std::string json = g.record->ToJson();
    for (auto _ : state) benchmark::DoNotOptimize(PlayerSave::FromJson(json, GGlobal::config));
}
BENCHMARK(BM_LoadParse)->Unit(benchmark::kMicrosecond);

// Read and parse the file, build the level in fresh contexts and run its first step.
void BM_LoadBuild(benchmark::State& state) {
    LateGame& g = lateGame();
    // Written once, untimed, so every pass loads the same file.
    g.level.saveNow();
    for (auto _ : state) {
        g.level.bootFromFile();
        g.level.log().clear();
    }
    state.counters["entities"] = static_cast<double>(g.level.contexts().game().count());
}
BENCHMARK(BM_LoadBuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vh

BENCHMARK_MAIN();
