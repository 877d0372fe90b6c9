#pragma once
// The map screen: the root of the stack. Its entry builds the level of the save (cell map, level
// data, simulation, the map window with the camera and the map view), places the camera, catches
// up the time away and may show the welcome-back dialog. While it is current it autosaves on a
// timer; when a screen above it closes it may show an interstitial; when the app goes to the
// background it snapshots the balances and saves, and on return it catches up again. It routes
// every tap on the map to a refill, a collection, a weed removal, a popup, the building info, the
// station purchase or the build panel.
//
// The level lives in a LevelSession on the engine's fixed-step time. The screens' listener
// entities live in that level's contexts, so whoever ends the level resets the screen stack first.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/level_data.h"
#include "engine/engine_time.h"
#include "model/listeners.h"
#include "platform/ads.h"
#include "platform/shell.h"
#include "screens/game_state.h"
#include "simulation/analytics_listener.h"
#include "simulation/fixed_clock.h"
#include "simulation/level_session.h"
#include "simulation/offline_catch_up.h"
#include "values/point.h"

namespace vh {

class MapUI;
class MapWindow;

// The engine's fixed-step clock as the simulation reads it. The engine caps long frames and
// stops it while the app is paused, so only the catch-up accounts for time away.
class EngineFixedClock final : public FixedClock {
  public:
    explicit EngineFixedClock(const EngineTime* time = nullptr) : time_(time) {}
    void attach(const EngineTime* time) { time_ = time; }
    double fixedTime() const override { return time_ != nullptr ? time_->fixedTime() : 0.0; }

  private:
    const EngineTime* time_;
};

class MapState final : public GameState<MapUI>, public IAdsRewardedListener, public ITutorialListener {
  public:
    // The level a record names when its own is unknown.
    static constexpr const char* kDefaultLevel = "level1";

    MapState();
    ~MapState() override;

    // The live map screen (registered by the map's UI); none before and after.
    static MapState* instance();

    void OnEntered() override;
    void xExit() override;
    void xTick() override;
    void xresume() override;
    // The interstitial, when its period has passed and no tutorial thread runs.
    void showInterstitialWhenDue();

    // The offline catch-up since the level's last world time; the welcome-back dialog follows
    // when the report asks for it and showDialog is set. `create` means nothing (kept for the
    // callers that pass it).
    CatchUpReport resumeGame(bool create, bool showDialog);
    // The app's pause event: true when it goes to the background, false on return.
    void OnApplicationPaused(bool paused);

    // Taps: a map cell, the train (with the cell under it), and the routing both share.
    void Click(Point pos);
    void OnTrainClick(Point pos);
    void OnEntityClick(GameEntity* entity, Point pos);

    void OnRewardedAdsDidFinish(const std::string&, ShowAdsResult) override {}
    void OnRewardedAdsDidReward(const std::string&) override {}
    void OnRewardedAdsReady(const std::string&) override {}
    void OnTutorial(OtherEntity& entity, const std::shared_ptr<std::vector<std::string>>& completed,
                    const std::optional<std::string>& active) override;

    // The level being played; its logic only while the screen is entered.
    LevelSession& session() { return *session_; }
    LevelData* map() { return session_->layout(); }
    bool levelRunning() const { return session_->running(); }
    // What the last catch-up did (entry or return).
    const std::optional<CatchUpReport>& lastCatchUp() const { return lastCatchUp_; }
    // The building whose reward the last tap collected.
    GameEntityRef lastClickedCollectEntity;

  private:
    void firstEntry();
    bool startLevel();
    void placeCamera();
    void leaveLevel();

    EngineFixedClock clock_;
    std::unique_ptr<LevelSession> session_;
    AnalyticsListener _analyticsListener;
    bool analyticsOn_ = false;
    bool adsListening_ = false;
    PauseEvent::Id pauseListener_ = 0;
    std::optional<CatchUpReport> lastCatchUp_;
    // The UTC ticks before which no autosave is tried again (after one that left the save time).
    int64_t autosaveNotBefore_ = 0;
};

}  // namespace vh
