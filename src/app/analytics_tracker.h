#pragma once
// The analytics tracker of the main scene: sessions (a new one after 15 minutes without
// activity), the first 60 play minutes, a daily summary, progress resets, rewarded ads watched,
// research levels reached and the first tutorial tap. Its state lives in the settings store under
// "ANALYTICS" as JSON, loaded at first use and saved whenever it changed (in the frame update), on
// pause and after every load. Times are Unix milliseconds of the platform's clock.
//
// While it exists, the game's code below the shell reaches it through AnalyticsTracking
// (platform/analytics_tracking.h).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/game_object.h"
#include "platform/ads.h"
#include "platform/analytics_tracking.h"

namespace vh {

struct AnalyticsState {
    int session = 1;
    int resets = 0;
    int lastLevel = 0;
    int64_t timeSessionStart = 0;
    int64_t timeFirstStart = 0;
    int64_t timeLast24TimerEvent = 0;
    int64_t timeLastActivity = 0;
    int totalMinutes = 0;
    bool firstInteractionSend = false;
    int rewardsViewed = 0;

    // The keys are the field names, in this order.
    std::string toJson() const;
    // Nullopt for a text that holds no state ("null"); throws for one that is not a state.
    static std::optional<AnalyticsState> fromJson(const std::string& text);
    friend bool operator==(const AnalyticsState&, const AnalyticsState&) = default;
};

class AnalyticsTracker final : public Component, public IAdsRewardedListener, public IAnalyticsTracking {
  public:
    static constexpr int64_t DAY = 86400000;
    static constexpr int64_t MINUTE = 60000;
    static constexpr const char* kStateKey = "ANALYTICS";

    static AnalyticsTracker* instance;
    // Whether the developer panel is present; its sessions are marked "dev". Unset: never.
    static inline std::function<bool()> developerMode;

    // "first_launch" and "new_session": "platform" = "desktop", in developer mode "dev" = "1",
    // then "version" = the app version.
    static void sendSessionEvent(const std::string& name);

    AnalyticsTracker() = default;
    ~AnalyticsTracker() override;
    AnalyticsTracker(const AnalyticsTracker&) = delete;
    AnalyticsTracker& operator=(const AnalyticsTracker&) = delete;

    void eventLevelUp(int level) override;
    // "complete_registration" with "method" = id, once per install.
    void firstInteraction(const std::string& id) override;
    void eventReset() override;
    int getTotalMinutes() override;
    float getSessionSeconds() override;
    // Deletes the stored state; the next use starts a fresh one.
    void devResetState();
    // The loaded state (loading it at first use).
    const AnalyticsState& state() { return getState(); }

    // The engine's report of the app going to (true) or coming back from the background.
    void OnApplicationPause(bool pause);

    void OnRewardedAdsDidFinish(const std::string& placement, ShowAdsResult result) override;
    void OnRewardedAdsDidReward(const std::string& placement) override;
    void OnRewardedAdsReady(const std::string& placement) override;

  protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void onDestroy() override;

  private:
    AnalyticsState& getState();
    // After 15 minutes without activity: the next session.
    void checkSession();
    void sendNewSession();
    void save();
    static int64_t now();

    std::optional<AnalyticsState> _state;
    float timerSingleMinute = 60;
    bool dirty = false;
    bool paused = false;
};

}  // namespace vh
