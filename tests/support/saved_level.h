#pragma once
// A headless level as the map screen builds it, from a save: the packed design data, the level's
// cell map, fresh contexts and services, and MapLogic with init, init2 and one forced step. It
// runs on a manual UTC clock and a manual fixed-step clock, a seeded random source and a fresh
// data folder, and captures the log. After every step it destroys the entities flagged Removed,
// as the map view does once their animation ends. Saves go through SaveStore to the data folder.
#include <filesystem>
#include <memory>
#include <string>

#include "data/level_data.h"
#include "model/contexts.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/fixed_clock.h"
#include "simulation/level_session.h"
#include "simulation/map_logic.h"
#include "simulation/save/player_save.h"
#include "simulation/services.h"

namespace vh::test {

class SavedLevel {
  public:
    // Installs the test platform over dataDir (a fresh temporary folder when empty).
    explicit SavedLevel(std::filesystem::path dataDir = {});
    ~SavedLevel();
    SavedLevel(const SavedLevel&) = delete;
    SavedLevel& operator=(const SavedLevel&) = delete;

    // Each boot tears down the running level first, so the next one starts in fresh contexts.
    // A new game without a previous record, written to the file as the first map entry does; on
    // levelId when given.
    void bootNewGame(const std::string& levelId = {});
    // The given record, made current and written.
    void bootFromRecord(std::shared_ptr<PlayerSave> save);
    // Whatever the save file holds, by the same rules as the game's start (a new game when the
    // file is missing or unusable).
    void bootFromFile();
    void shutdown();
    bool running() const { return level_.running(); }
    // Given to every later boot (the map's views hook in before the first step).
    LevelSession::StartOptions startOptions;

    // Scheduled steps: moves both clocks by count fixed steps and lets the level catch up.
    void step(int count = 1);
    // A save now, written before the call returns (the pause and autosave path).
    void saveNow();
    // Marks the running tutorial thread as finished, as the tutorial does at its last row.
    void finishTutorial();
    // Starts a tutorial thread by name without running any of its rows.
    void startTutorial(const std::string& id);

    Contexts& contexts() { return level_.contexts(); }
    Services& services() { return level_.services(); }
    MapLogic& logic() { return level_.logic(); }
    LevelData& layout() { return *level_.layout(); }
    LevelSession& session() { return level_; }
    ManualClock& utcClock() { return *utc_; }
    ManualFixedClock& fixedClock() { return fixed_; }
    LogCapture& log() { return log_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    std::filesystem::path savePath() const;

  private:
    void started(bool ok);

    ScopedPlatform scoped_;
    std::filesystem::path ownedDir_;
    std::filesystem::path dataDir_;
    std::shared_ptr<ManualClock> utc_;
    ManualFixedClock fixed_;
    LogCapture log_;
    LevelSession level_{fixed_};
};

}  // namespace vh::test
