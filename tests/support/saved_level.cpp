/*
 * Runs a level session over a real save folder with controlled time and randomness. The boot
 * methods differ in where the record comes from, and all end in started(), which turns a failed
 * start into an exception. SaveStore keeps its state outside this object, so it is reset on
 * construction and again on destruction to keep one test's record out of the next.
 */
#include "saved_level.h"

#include <stdexcept>

#include "data/design_data.h"
#include "data/records.h"
#include "data/static_database.h"
#include "platform/files.h"
#include "platform/random.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"

namespace vh::test {

namespace {

std::filesystem::path freshFolder() {
    return makeTempFolder("varnholt-level-");
}

}  // namespace

SavedLevel::SavedLevel(std::filesystem::path dataDir) : log_(false) {
    if (dataDir.empty()) {
        // Only a folder made here is remembered in ownedDir_, so the destructor leaves a caller's
        // folder in place.
        ownedDir_ = freshFolder();
        dataDir = ownedDir_;
    }
    dataDir_ = dataDir;
    utc_ = std::make_shared<ManualClock>();
    platform().setClock(utc_);
    // The fixed seed makes random choices repeat from run to run.
    platform().setRandom(std::make_shared<SeededRandom>(12345));
    platform().setDataDir(dataDir_);
    const auto loaded = StaticDatabase::init();
    if (!loaded.ok) throw std::runtime_error("design data did not load: " + loaded.error);
    SaveStore::resetForTesting();
}

SavedLevel::~SavedLevel() {
    // The level stops before the store is reset and the folder removed, so it is not left running
    // without them.
    shutdown();
    SaveStore::resetForTesting();
    if (!ownedDir_.empty()) {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(ownedDir_, ec);
    }
}

std::filesystem::path SavedLevel::savePath() const {
    return dataDir_ / SaveStore::SAVE_PATH;
}

void SavedLevel::shutdown() {
    level_.stop();
}

void SavedLevel::bootNewGame(const std::string& levelId) {
    started(level_.startNewGame(levelId, startOptions));
}

void SavedLevel::bootFromRecord(std::shared_ptr<PlayerSave> save) {
    level_.stop();
    // The store and the level share this one record, and it is current before the level starts.
    SaveStore::SetPlayerSave(save);
    started(level_.start(std::move(save), startOptions));
}

void SavedLevel::bootFromFile() {
    level_.stop();
    // Forgets the record held in memory, so the next Save() has to go back to the file.
    SaveStore::resetForTesting();
    started(level_.start(SaveStore::Save(), startOptions));
}

void SavedLevel::started(bool ok) {
    if (!ok) {
        const std::vector<std::string> errors = log_.errors();
        throw std::runtime_error("the level did not start: " + (errors.empty() ? "" : errors.back()));
    }
    // A step runs once strictly more than a step's time has passed: keep the fixed clock a hair
    // ahead so that every step() below is exactly one step.
    fixed_.advance(1e-3);
}

void SavedLevel::step(int count) {
    for (int i = 0; i < count; ++i) {
        // Both clocks move before the tick, and each pass ticks once, so a count of 3 is three
        // separate updates rather than one long catch-up.
        fixed_.advance(TimeUtils::DELTA_TIME);
        utc_->advanceSeconds(TimeUtils::DELTA_TIME);
        level_.tick();
    }
}

void SavedLevel::saveNow() {
    level_.logic().saveGameNow();
    level_.destroyRemoved();
}

void SavedLevel::finishTutorial() {
    OtherContext& other = contexts().other();
    if (!other.hasTutorial() || !other.tutorial().active) return;
    // Works on a copy, so a holder of the old list does not see it change.
    auto completed = std::make_shared<std::vector<std::string>>(*other.tutorial().completed);
    completed->push_back(*other.tutorial().active);
    other.ReplaceTutorial(completed, std::nullopt);
}

void SavedLevel::startTutorial(const std::string& id) {
    OtherContext& other = contexts().other();
    // Keeps the completed list; a thread that was active is replaced without being added to it.
    other.ReplaceTutorial(other.tutorial().completed, id);
}

}  // namespace vh::test
