#pragma once
// The simulation of one level: owns the ordered system list and advances it in fixed steps of
// TimeUtils::DELTA_TIME, driven by the engine's fixed-step clock.
#include <functional>
#include <memory>

#include "data/level_data.h"
#include "data/static_database.h"
#include "model/contexts.h"
#include "model/listeners.h"
#include "simulation/fixed_clock.h"
#include "simulation/map_systems.h"
#include "simulation/services.h"

namespace vh {

class MapLogic final : public IAnySaveGameListener {
  public:
    // Claims `instance`; a full reload's reset forgets it.
    explicit MapLogic(const FixedClock& clock);
    ~MapLogic() override;
    MapLogic(const MapLogic&) = delete;
    MapLogic& operator=(const MapLogic&) = delete;

    static MapLogic* instance;

    void init(Contexts& contexts, Services& services, StaticDatabase* instanceDb, LevelData* map,
              std::shared_ptr<PlayerSave> instanceSave);
    // Builds the systems and runs their initialise phase (where the level is built from the save).
    void init2();
    // Steps from now on count from the current fixed-step time.
    void initialized();
    // Runs one step per whole DELTA_TIME of fixed-step time since the last one.
    void Tick();
    // One step: every system's execute phase in order, then every clean-up. A failure inside is
    // logged, the clean-up still runs and nothing reaches the caller.
    void TickInternal();
    // A step with the resuming flag set, for catch-up and level start.
    void ForcedTick();
    bool isResumingGame();
    // Steps that a player command runs at once. The regular loop skips as many, so commands do
    // not make simulated time run ahead of real time.
    void runCommandSteps(int count);
    void Deinit();

    GameContext& getGameContext() { return contexts_->game(); }
    EconomicContext& getEconomicContext() { return contexts_->economic(); }
    OtherContext& getOtherContext() { return contexts_->other(); }
    InputContext& getInputContext() { return contexts_->input(); }
    Contexts& contexts() { return *contexts_; }
    Services& services() { return *services_; }
    StaticDatabase* db() const { return db_; }
    LevelData* map() const { return map_; }
    const std::shared_ptr<PlayerSave>& save() const { return save_; }
    MapSystems* systems() { return systems_.get(); }
    double lastTickTime() const { return lastTickTime_; }

    // A save raised by the save system; a null save is ignored.
    void OnAnySaveGame(OtherEntity& entity, const std::shared_ptr<PlayerSave>& save) override;
    // Replaces the save store as the receiver of saves (tools and tests); unset, a save becomes
    // the store's current record and is written.
    std::function<void(const std::shared_ptr<PlayerSave>&)> saveHandler;

  private:
    const FixedClock& clock_;
    Contexts* contexts_ = nullptr;
    Services* services_ = nullptr;
    StaticDatabase* db_ = nullptr;
    LevelData* map_ = nullptr;
    std::shared_ptr<PlayerSave> save_;
    std::unique_ptr<MapSystems> systems_;
    double lastTickTime_ = 0.0;
    OtherEntityRef listener_;
};

}  // namespace vh
