#pragma once
// The advertisement service the screens call: one rewarded and one interstitial unit shown for
// named placements, listeners told about rewarded ads, and the result of every rewarded ad handed
// to whoever the game connected (the simulation turns it into its reward command). Until an
// advertisement network is linked, the scripted stand-in serves it; it never has an interstitial.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_stand_in.h"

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

    using ResultSink = std::function<void(const std::string& placement, bool rewarded)>;

    // Once per process.
    static void Init();
    static bool initialized() { return initialized_; }
    static bool IsRewardedReady(const std::string& placement);
    static bool IsInterstitialReady(const std::string& placement);
    // Nothing happens when no rewarded ad is ready; a shown one reports exactly one result.
    static void showRewarded(const std::string& placement);
    static void showInterstitial(const std::string& placement);

    static void addRewardedListener(IAdsRewardedListener* listener);
    static void removeRewardedListener(IAdsRewardedListener* listener);
    // Where the result of every rewarded ad goes.
    static void setResultSink(ResultSink sink) { sink_ = std::move(sink); }

    // The unscaled time of the last interstitial shown; the map screen's rule reads and writes it.
    static inline float lastInterstitialTime = 0;
    static const std::string& currentRewardedPlacement() { return currentRewardedPlacement_; }
    static const std::string& currentInterstitialPlacement() { return currentInterstitialPlacement_; }

    // The service behind the calls; tests script it.
    static AdsStandIn& standIn();
    // Forgets listeners, sink, placements and the script (a fresh process, for tests).
    static void reset();

  private:
    static void onResult(const std::string& placement, bool rewarded);

    static inline bool initialized_ = false;
    static inline std::vector<IAdsRewardedListener*> listeners_;
    static inline ResultSink sink_;
    static inline std::string currentRewardedPlacement_;
    static inline std::string currentInterstitialPlacement_;
};

}  // namespace vh
