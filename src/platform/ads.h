#pragma once
// The advertisement service the screens call: one rewarded and one interstitial unit shown for
// named placements, listeners told about rewarded ads, and the result of every rewarded ad handed
// to the simulation. The shell installs the service (src/app) at start-up; the calls here go to
// it. Until one is installed (the tests of the layers below the shell) no advertisement is ever
// ready and a show does nothing.
#include <string>
#include <vector>

namespace vh {

enum class ShowAdsResult { Failed, Skipped, Finished };

class IAdsRewardedListener {
  public:
    virtual ~IAdsRewardedListener() = default;
    virtual void OnRewardedAdsDidFinish(const std::string& placement, ShowAdsResult result) = 0;
    virtual void OnRewardedAdsDidReward(const std::string& placement) = 0;
    virtual void OnRewardedAdsReady(const std::string& placement) = 0;
};

class Ads {
  public:
    Ads() = delete;

    static inline const std::string REMOVE_OBSTACLE_AD = "RemoveObstacle";
    static inline const std::string REMOVE_WEED_AD = "RemoveWeed";
    static inline const std::string STORE = "STORE";

    // What the shell's service does behind the calls.
    class Service {
      public:
        virtual ~Service() = default;
        virtual void Init() = 0;
        virtual bool initialized() const = 0;
        virtual bool IsRewardedReady(const std::string& placement) = 0;
        virtual bool IsInterstitialReady(const std::string& placement) = 0;
        virtual void showRewarded(const std::string& placement) = 0;
        virtual void showInterstitial(const std::string& placement) = 0;
        virtual const std::string& currentRewardedPlacement() const = 0;
        virtual const std::string& currentInterstitialPlacement() const = 0;
    };
    // The service is not owned; null leaves none.
    static void install(Service* service) { service_ = service; }
    static Service* installed() { return service_; }

    // Once per process.
    static void Init();
    static bool initialized();
    // The placement is not used: one unit serves every placement.
    static bool IsRewardedReady(const std::string& placement);
    static bool IsInterstitialReady(const std::string& placement);
    // A rewarded show yields one result.
    static void showRewarded(const std::string& placement);
    static void showInterstitial(const std::string& placement);

    // Listeners of rewarded ads, in registration order; one listener is held once.
    static void AddListener(IAdsRewardedListener* listener);
    static void RemoveListener(IAdsRewardedListener* listener);
    static void addRewardedListener(IAdsRewardedListener* listener) { AddListener(listener); }
    static void removeRewardedListener(IAdsRewardedListener* listener) { RemoveListener(listener); }
    // A copy of the list: a listener may add or remove listeners while it is told.
    static std::vector<IAdsRewardedListener*> listenersSnapshot() { return listeners_; }

    // Writes "ADS > " + text to the log.
    static void Log(const std::string& text);

    // The unscaled time of the last interstitial shown; the map screen's rule reads and writes
    // it. The service sets it to the unscaled time of its first use.
    static inline double lastInterstitialTime = 0;
    static const std::string& currentRewardedPlacement();
    static const std::string& currentInterstitialPlacement();

    // Forgets the service, listeners and placements (a fresh process, for tests).
    static void reset();

  private:
    static inline Service* service_ = nullptr;
    static inline bool initialized_ = false;
    static inline std::vector<IAdsRewardedListener*> listeners_;
    static inline std::string currentRewardedPlacement_;
    static inline std::string currentInterstitialPlacement_;
};

}  // namespace vh
