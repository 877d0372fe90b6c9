/*
 * Turns fixed-clock time into simulation steps and passes on the saves that the systems raise.
 * Setup runs in the order init, init2, initialized: the level's pieces are stored, the systems are
 * built from them, and the time mark that Tick measures from is set. Regular, forced and command
 * steps all go through TickInternal, but forced steps leave the mark where it is.
 */
#include "simulation/map_logic.h"

#include <exception>

#include "platform/clock.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "simulation/save/save_store.h"
#include "simulation/time_utils.h"

namespace vh {

MapLogic* MapLogic::instance = nullptr;

MapLogic::MapLogic(const FixedClock& clock) : clock_(clock) {
    instance = this;
    DestroyList::Register([] { instance = nullptr; });
}

MapLogic::~MapLogic() {
    // A newer object may have claimed the pointer already, so only the current holder clears it.
    if (instance == this) instance = nullptr;
}

void MapLogic::init(Contexts& contexts, Services& services, StaticDatabase* instanceDb, LevelData* map,
                    std::shared_ptr<PlayerSave> instanceSave) {
    deinitialized_ = false;
    contexts_ = &contexts;
    services_ = &services;
    db_ = instanceDb;
    map_ = map;
    save_ = std::move(instanceSave);
    // The save listener needs an entity to sit on; listener_ remembers it so that Deinit can
    // destroy it.
    OtherEntity& carrier = contexts.other().CreateEntity();
    carrier.AddAnySaveGameListener(this);
    listener_ = OtherEntityRef(carrier);
    services.Init(contexts, instanceDb, map);
}

void MapLogic::init2() {
    systems_ = std::make_unique<MapSystems>(*contexts_, *services_, db_, save_);
    systems_->Initialize();
}

void MapLogic::initialized() {
    lastTickTime_ = clock_.fixedTime();
}

void MapLogic::Tick() {
    const double delta = TimeUtils::DELTA_TIME;
    // A step length of zero or less would keep the loop below from ever ending.
    if (systems_ == nullptr || !(delta > 0.0)) return;
    // The record for the next start is written; a step now would only overwrite it with the
    // state that is about to go.
    if (Shell::restarting()) return;
    // With a step of 0.5 s and 1.75 s since the mark, three steps run and 0.25 s carries over to
    // the next call. A gap of exactly one step waits.
    while (clock_.fixedTime() - lastTickTime_ > delta) {
        lastTickTime_ += delta;
        TickInternal();
    }
}

namespace {

template <class F>
void guarded(const char* phase, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(std::string("step ") + phase + " failed: " + e.what());
    } catch (...) {
        Log::error(std::string("step ") + phase + " failed");
    }
}

}  // namespace

void MapLogic::TickInternal() {
    if (systems_ == nullptr) return;
    guarded("execute", [this] { systems_->Execute(); });
    guarded("cleanup", [this] { systems_->Cleanup(); });
}

void MapLogic::ForcedTick() {
    OtherContext& other = contexts_->other();
    other.isResumingGame(true);
    TickInternal();
    // Reached even when the step fails, since TickInternal swallows exceptions.
    other.isResumingGame(false);
}

void MapLogic::ForcedSteps::step() {
    OtherContext& other = logic_.contexts_->other();
    // A step that ran a forced step of its own has cleared the flag on its way out.
    if (!other.isResumingGame()) other.isResumingGame(true);
    logic_.TickInternal();
}

// Being a destructor, this clears the flag even when the catch-up loop is left early.
MapLogic::ForcedSteps::~ForcedSteps() {
    logic_.contexts_->other().isResumingGame(false);
}

bool MapLogic::isResumingGame() {
    return contexts_ != nullptr && contexts_->other().isResumingGame();
}

void MapLogic::runCommandSteps(int count) {
    for (int i = 0; i < count; ++i) TickInternal();
    // With a step of 0.5 s, two command steps push the mark 1 s ahead. It may then lie past the
    // clock, and Tick runs nothing until the clock has overtaken it by more than a step.
    if (count > 0) lastTickTime_ += TimeUtils::DELTA_TIME * count;
}

void MapLogic::Deinit() {
    if (deinitialized_) return;
    deinitialized_ = true;
    if (OtherEntity* carrier = listener_.get()) carrier->Destroy();
    listener_ = nullptr;
    if (systems_ != nullptr) {
        systems_->DeactivateReactiveSystems();
        systems_->TearDown();
    }
    // Services go last because the systems torn down above were built on them.
    if (services_ != nullptr) services_->Deinit();
}

void MapLogic::devSimulatePause(double seconds) {
    if (contexts_ == nullptr) return;
    EconomicContext& economic = contexts_->economic();
    const int64_t back = static_cast<int64_t>(seconds * static_cast<double>(kTicksPerSecond));
    // The new value is the present time minus the pause, whatever was stored before. It stays in
    // place even if no catch-up is installed.
    economic.ReplaceLastWorldTime(UtcTime(platform().clock().utcTicks() - back));
    if (resumeGame) {
        resumeGame();
    } else {
        Log::warning("simulate pause: no map screen to catch up");
    }
}

void MapLogic::OnAnySaveGame(OtherEntity& /*entity*/, const std::shared_ptr<PlayerSave>& save) {
    if (save == nullptr) return;
    // Command steps do not check for a pending reload as Tick does, so a save can still arrive
    // here.
    if (Shell::restarting()) {
        Log::info("save: dropped, a full reload is pending");
        return;
    }
    if (saveHandler) {
        saveHandler(save);
        return;
    }
    SaveStore::SetPlayerSave(save);
}

}  // namespace vh
