#pragma once
// The level being played: its contexts, services, MapLogic and cell map, started in one fixed order,
// stepped and stopped. The headless program, the bot's host, the map screen and the tests all hold
// their level through this type, so that the order in which a level comes alive exists once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/level_data.h"
#include "model/contexts.h"
#include "simulation/fixed_clock.h"
#include "simulation/map_logic.h"
#include "simulation/offline_catch_up.h"
#include "simulation/save/player_save.h"
#include "simulation/services.h"

namespace vh {

class LevelSession {
  public:
    struct StartOptions {
        // Simulate the time since the record's last world time before the first regular step.
        bool catchUp = false;
        // The catch-up may ask for the welcome-back dialog.
        bool welcomeBack = false;
        // The resuming step that applies what level creation requested. Only levels built by hand
        // (tests) go without it.
        bool forcedStep = true;
        // Called once the level is built, before the catch-up and the resuming step: the map's
        // views are made here, so that the events of those steps reach them.
        std::function<void()> beforeFirstStep = {};
        // The map's views destroy what the steps flag removed, each once its removal was shown;
        // the session leaves those entities alone.
        bool viewsDestroyRemoved = false;
    };

    // The level steps on clock, which must outlive the session.
    explicit LevelSession(const FixedClock& clock);
    ~LevelSession();
    LevelSession(const LevelSession&) = delete;
    LevelSession& operator=(const LevelSession&) = delete;

    // Builds the level of the record's current level from its cell map. False, with an error line,
    // when the level has no map; nothing runs then.
    bool start(std::shared_ptr<PlayerSave> save, const StartOptions& options);
    bool start(std::shared_ptr<PlayerSave> save) { return start(std::move(save), StartOptions{}); }
    // The record on a layout made by hand (developer scenes); false, with an error line, without
    // one.
    bool start(std::shared_ptr<PlayerSave> save, std::unique_ptr<LevelData> layout,
               const StartOptions& options);
    // A new game's record on levelId (the record's own first level when empty), made current in
    // the save store and written, then started.
    bool startNewGame(const std::string& levelId, const StartOptions& options);
    bool startNewGame(const std::string& levelId = {}) { return startNewGame(levelId, StartOptions{}); }
    // A level whose entities the caller made in contexts(), without a cell map or a record.
    void startPrepared(StaticDatabase* db, const StartOptions& options);

    // Runs the steps due on the clock, then destroys what they flagged removed (unless the views
    // do).
    void tick();
    // What the map view does once an erased building's or removed weed's animation has ended.
    void destroyRemoved();
    // Deinit, then the contexts, services and map go with every design row's link into them. The
    // next start begins in fresh contexts.
    void stop();

    bool running() const { return running_; }
    // Made on first use after construction or a stop: a level about to start is prepared through
    // them (its entities, the save handler), and they stay the same until the next stop.
    Contexts& contexts() { return parts().contexts; }
    Services& services() { return parts().services; }
    MapLogic& logic() { return parts().logic; }
    // The cell map; nullptr for a prepared level.
    LevelData* layout() { return parts().layout.get(); }
    const std::shared_ptr<PlayerSave>& save() const { return save_; }
    // The catch-up of the last start, when it asked for one.
    const std::optional<CatchUpReport>& catchUp() const { return catchUp_; }

  private:
    struct Parts {
        explicit Parts(const FixedClock& clock) : logic(clock) {}
        // First, so that it goes last: MapLogic keeps a pointer to it.
        std::unique_ptr<LevelData> layout;
        Contexts contexts;
        Services services;
        MapLogic logic;
    };
    Parts& parts();
    void begin(StaticDatabase* db, const StartOptions& options);

    const FixedClock& clock_;
    std::unique_ptr<Parts> parts_;
    std::shared_ptr<PlayerSave> save_;
    std::optional<CatchUpReport> catchUp_;
    bool running_ = false;
    bool viewsDestroyRemoved_ = false;
};

}  // namespace vh
