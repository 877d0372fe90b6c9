#include "saved_level.h"

#include <unistd.h>
#include <atomic>
#include <stdexcept>

#include "data/design_data.h"
#include "data/records.h"
#include "data/static_database.h"
#include "platform/random.h"
#include "simulation/entity_links.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"

namespace vh::test {

namespace {

std::filesystem::path freshFolder() {
    static std::atomic<int> counter{0};
    auto p = std::filesystem::temp_directory_path() /
             ("varnholt-level-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace

SavedLevel::SavedLevel(std::filesystem::path dataDir) : log_(false) {
    if (dataDir.empty()) {
        ownedDir_ = freshFolder();
        dataDir = ownedDir_;
    }
    dataDir_ = dataDir;
    utc_ = std::make_shared<ManualClock>();
    platform().setClock(utc_);
    platform().setRandom(std::make_shared<SeededRandom>(12345));
    platform().setDataDir(dataDir_);
    const auto loaded = StaticDatabase::init();
    if (!loaded.ok) throw std::runtime_error("design data did not load: " + loaded.error);
    SaveStore::resetForTesting();
}

SavedLevel::~SavedLevel() {
    shutdown();
    SaveStore::resetForTesting();
    if (!ownedDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownedDir_, ec);
    }
}

std::filesystem::path SavedLevel::savePath() const {
    return dataDir_ / SaveStore::SAVE_PATH;
}

void SavedLevel::shutdown() {
    if (!level_) return;
    level_->logic.Deinit();
    level_.reset();
    forgetEntityLinks();
}

void SavedLevel::bootNewGame() {
    shutdown();
    auto save = SaveStore::createNewGame(nullptr, false);
    SaveStore::SetPlayerSave(save);
    build(save);
}

void SavedLevel::bootFromRecord(std::shared_ptr<PlayerSave> save) {
    shutdown();
    SaveStore::SetPlayerSave(save);
    build(std::move(save));
}

void SavedLevel::bootFromFile() {
    shutdown();
    SaveStore::resetForTesting();
    build(SaveStore::Save());
}

void SavedLevel::build(std::shared_ptr<PlayerSave> save) {
    level_ = std::make_unique<Level>(fixed_);
    level_->layout = LevelData::fromMap(save->shared.currentLevel3);
    if (!level_->layout) throw std::runtime_error("no level map " + save->shared.currentLevel3);
    MapLogic& logic = level_->logic;
    logic.saveHandler = [](const std::shared_ptr<PlayerSave>& s) { SaveStore::SetPlayerSave(s); };
    logic.init(level_->contexts, level_->services, StaticDatabase::instance(), level_->layout.get(), save);
    logic.init2();
    logic.ForcedTick();
    destroyRemoved();
    logic.initialized();
    // A step runs once strictly more than a step's time has passed: keep the fixed clock a hair
    // ahead so that every step() below is exactly one step.
    fixed_.advance(1e-3);
}

void SavedLevel::step(int count) {
    for (int i = 0; i < count; ++i) {
        fixed_.advance(TimeUtils::DELTA_TIME);
        utc_->advanceSeconds(TimeUtils::DELTA_TIME);
        level_->logic.Tick();
        destroyRemoved();
    }
}

void SavedLevel::saveNow() {
    level_->logic.saveGameNow();
    destroyRemoved();
}

void SavedLevel::finishTutorial() {
    OtherContext& other = contexts().other();
    if (!other.hasTutorial() || !other.tutorial().active) return;
    auto completed = std::make_shared<std::vector<std::string>>(*other.tutorial().completed);
    completed->push_back(*other.tutorial().active);
    other.ReplaceTutorial(completed, std::nullopt);
}

void SavedLevel::startTutorial(const std::string& id) {
    OtherContext& other = contexts().other();
    other.ReplaceTutorial(other.tutorial().completed, id);
}

void SavedLevel::destroyRemoved() {
    GameContext& game = contexts().game();
    std::vector<GameEntity*> removed;
    for (ecs::Entity* e : game.GetGroup(GameMatcher::Removed()))
        removed.push_back(static_cast<GameEntity*>(e));
    for (GameEntity* e : removed) e->Destroy();
}

}  // namespace vh::test
