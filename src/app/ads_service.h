#pragma once
// The game's advertisement service, installed behind Ads. It initialises the mediation network
// once, keeps one rewarded and one interstitial advertisement loaded (a failed load is requested
// again after 2^min(6, n) seconds, a display failure at once), shows them for named placements,
// reports every step to analytics, tells the rewarded listeners, and hands the simulation one
// result per rewarded show:
//   true at the reward (the hide that follows adds nothing), false at a hide without a reward,
//   false at a display failure, false for a show with nothing loaded.
// A waiting command thus never outlives the show it waits for, and the next advertisement cannot
// grant it.
//
// The retries wait on the dispatcher's process-lifetime host, so a full reload drops none.
#include <functional>
#include <memory>
#include <string>

#include "platform/ad_mediation.h"
#include "platform/ads.h"

namespace vh {

class Engine;
struct AppConfig;

class AdsService final : public Ads::Service, public IAdMediationListener {
  public:
    // What the service needs of the running game.
    struct Host {
        // Runs action after that many seconds of game time; it must outlive every scene.
        std::function<void(double seconds, std::function<void()> action)> invokeWithDelay;
        // The unscaled time now, in seconds.
        std::function<double()> unscaledTime;
    };
    // Where rewarded results go.
    using ResultSink = std::function<void(const std::string& placement, bool rewarded)>;

    static constexpr int kMaxRetryExponent = 6;
    // A rewarded show moves a past lastInterstitialTime this far on.
    static constexpr double kRewardedPostponesInterstitial = 60;

    struct Units {
        std::string sdkKey;
        std::string rewarded;
        std::string interstitial;
    };

    AdsService(IAdMediation& mediation, Host host, ResultSink sink, Units units);
    ~AdsService() override;
    AdsService(const AdsService&) = delete;
    AdsService& operator=(const AdsService&) = delete;

    // The wait before the next request after the n-th consecutive load failure: 2, 4 ... 64.
    static double retryDelay(int attempt);

    // --- Ads::Service
    void Init() override;
    bool initialized() const override { return initialized_; }
    bool IsRewardedReady(const std::string& placement) override;
    bool IsInterstitialReady(const std::string& placement) override;
    void showRewarded(const std::string& placement) override;
    void showInterstitial(const std::string& placement) override;
    const std::string& currentRewardedPlacement() const override { return currentRewardedPlacement_; }
    const std::string& currentInterstitialPlacement() const override { return currentInterstitialPlacement_; }

    // --- the network's callbacks
    void onRewardedLoaded(const std::string& unitId) override;
    void onRewardedLoadFailed(const std::string& unitId, const AdError& error) override;
    void onRewardedDisplayFailed(const std::string& unitId, const AdError& error) override;
    void onRewardedDisplayed(const std::string& unitId) override;
    void onRewardedClicked(const std::string& unitId) override;
    void onRewardedHidden(const std::string& unitId) override;
    void onRewardedReceivedReward(const std::string& unitId, const AdReward& reward) override;
    void onInterstitialLoaded(const std::string& unitId) override;
    void onInterstitialClicked(const std::string& unitId) override;
    void onInterstitialLoadFailed(const std::string& unitId, const AdError& error) override;
    void onInterstitialDisplayFailed(const std::string& unitId, const AdError& error) override;
    void onInterstitialHidden(const std::string& unitId) override;

    const std::string REWARDED_AD_UNIT_ID;
    const std::string INTERSTITIAL_AD_UNIT_ID;
    int rewardedRetryAttempt = 0;
    int interstitialRetryAttempt = 0;
    // The current rewarded show granted its reward.
    bool rewarded = false;

    IAdMediation& mediation() { return mediation_; }
    // The developer panel's "Ads debugger": the network's kind and state, the units, the retry
    // counters and the last error.
    std::string debuggerText() const;

  private:
    // Sets lastInterstitialTime at the first use.
    void firstUse();
    void postResult(bool rewardedResult);
    void retry(bool rewardedUnit, const std::string& unitId, int attempt);

    IAdMediation& mediation_;
    Host host_;
    ResultSink sink_;
    std::string sdkKey_;
    bool initialized_ = false;
    bool used_ = false;
    std::string currentRewardedPlacement_;
    std::string currentInterstitialPlacement_;
    // A rewarded show whose result has not been posted yet.
    bool showOpen_ = false;
    std::string lastError_;
    // Retries hold a weak reference: one due after the service has gone does nothing.
    std::shared_ptr<AdsService*> alive_;
};

// --- the process's service

// Which network the process uses: "house" (the window's own full-screen advertisement) or
// "scripted" (tests, headless runs). The configuration's "ad_mediation" overrides the back-end's
// choice (a window uses the house one, the offscreen and null back-ends the scripted one).
std::string adMediationKind(const AppConfig& config, bool window);

// Builds the service on the engine, with the network of adMediationKind, and installs it behind
// Ads. Results go into the current level's Input context; without a level they are logged and
// dropped. Once per process: a second call returns the installed service.
AdsService* installAdsService(Engine& engine);
// The installed service, or null.
AdsService* installedAdsService();
// Uninstalls and destroys the service and its network (tests).
void uninstallAdsService();

// The developer panel's "Ads debugger" text.
std::string adsDebuggerText();

}  // namespace vh
