/*
 * Each start path first stops a level that is still running, then settles the layout and the
 * record and ends in begin, which wires them into MapLogic and runs the opening steps. Contexts,
 * services, logic and layout sit together in one Parts object, so they are created and dropped as
 * a unit. tick advances that unit until stop discards it along with the record.
 */
#include "simulation/level_session.h"

#include <vector>

#include "data/design_data.h"
#include "data/static_database.h"
#include "platform/log.h"
#include "simulation/entity_links.h"
#include "simulation/save/save_store.h"

namespace vh {

LevelSession::LevelSession(const FixedClock& clock) : clock_(clock) {}

LevelSession::~LevelSession() {
    stop();
}

LevelSession::Parts& LevelSession::parts() {
    if (parts_ == nullptr) parts_ = std::make_unique<Parts>(clock_);
    return *parts_;
}

bool LevelSession::start(std::shared_ptr<PlayerSave> save, const StartOptions& options) {
    if (running_) stop();
    if (save == nullptr) {
        Log::error("level: no save record to start from");
        return false;
    }
    std::unique_ptr<LevelData> layout = LevelData::fromMap(save->shared.currentLevel3);
    // LevelData::fromMap has said which level and what is wrong with its map.
    if (layout == nullptr) return false;
    return start(std::move(save), std::move(layout), options);
}

bool LevelSession::start(std::shared_ptr<PlayerSave> save, std::unique_ptr<LevelData> layout,
                         const StartOptions& options) {
    if (running_) stop();
    if (save == nullptr || layout == nullptr) {
        Log::error(save == nullptr ? "level: no save record to start from" : "level: no layout to start on");
        return false;
    }
    // Stored only after the stop above, which would have discarded it with the old parts. Contexts
    // and services that the caller prepared beforehand are kept.
    parts().layout = std::move(layout);
    save_ = std::move(save);
    begin(StaticDatabase::instance(), options);
    return true;
}

bool LevelSession::startNewGame(const std::string& levelId, const StartOptions& options) {
    if (running_) stop();
    std::shared_ptr<PlayerSave> save = SaveStore::createNewGame(nullptr, false);
    if (!levelId.empty()) save->shared.currentLevel3 = levelId;
    SaveStore::SetPlayerSave(save);
    return start(std::move(save), options);
}

void LevelSession::startPrepared(StaticDatabase* db, const StartOptions& options) {
    // A level still running loses its contexts here, so the caller has to stop it before making
    // entities for the next one.
    if (running_) stop();
    save_.reset();
    begin(db, options);
}

// The one order in which a level comes alive: level creation and the systems, the absence, the
// resuming step, and only then the regular steps' time base.
void LevelSession::begin(StaticDatabase* db, const StartOptions& options) {
    Parts& p = parts();
    MapLogic& logic = p.logic;
    // Set before init, so that stop still deinitialises the logic if a later call throws.
    running_ = true;
    viewsDestroyRemoved_ = options.viewsDestroyRemoved;
    catchUp_.reset();
    logic.init(p.contexts, p.services, db, p.layout.get(), save_);
    logic.init2();
    if (options.beforeFirstStep) options.beforeFirstStep();
    if (options.catchUp) catchUp_ = OfflineCatchUp::resumeGame(logic, options.welcomeBack);
    if (options.forcedStep) {
        logic.ForcedTick();
        if (!viewsDestroyRemoved_) destroyRemoved();
    }
    logic.initialized();
}

void LevelSession::tick() {
    if (!running_) return;
    parts_->logic.Tick();
    if (!viewsDestroyRemoved_) destroyRemoved();
}

void LevelSession::destroyRemoved() {
    if (parts_ == nullptr) return;
    GameContext& game = parts_->contexts.game();
    std::vector<GameEntity*> removed;
    for (ecs::Entity* e : game.GetGroup(GameMatcher::Removed()))
        removed.push_back(static_cast<GameEntity*>(e));
    // Destroying an entity takes it out of the group, so the group is copied before this loop.
    for (GameEntity* e : removed) e->Destroy();
}

void LevelSession::stop() {
    if (running_) {
        running_ = false;
        parts_->logic.Deinit();
    }
    save_.reset();
    // Parts can exist without a running level, because contexts() makes them on demand, so they
    // are dropped outside the check above.
    if (parts_ != nullptr) {
        parts_.reset();
        forgetEntityLinks();
    }
}

}  // namespace vh
