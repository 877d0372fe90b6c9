#pragma once
// The advertisement mediation network as the game's advertisement service drives it: initialised
// once with the SDK key, then per ad unit a load, a readiness query and a show. Everything it
// has to say comes back through its listener, on the main thread, with the unit's id, the
// error's code name and message, and the reward. Two networks implement it: the scripted one
// (tests, headless runs) and the house one (the desktop window's own full-screen advertisement).
#include <functional>
#include <string>

namespace vh {

struct AdError {
    std::string code;     // the name of the network's error code ("NO_FILL", "TIMEOUT")
    std::string message;  // the network's message text
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// The twelve callbacks the service registers once the network reports it is initialised.
class IAdMediationListener {
  public:
    virtual ~IAdMediationListener() = default;
    virtual void onRewardedLoaded(const std::string& unitId) = 0;
    virtual void onRewardedLoadFailed(const std::string& unitId, const AdError& error) = 0;
    virtual void onRewardedDisplayFailed(const std::string& unitId, const AdError& error) = 0;
    virtual void onRewardedDisplayed(const std::string& unitId) = 0;
    virtual void onRewardedClicked(const std::string& unitId) = 0;
    virtual void onRewardedHidden(const std::string& unitId) = 0;
    virtual void onRewardedReceivedReward(const std::string& unitId, const AdReward& reward) = 0;
    virtual void onInterstitialLoaded(const std::string& unitId) = 0;
    virtual void onInterstitialClicked(const std::string& unitId) = 0;
    virtual void onInterstitialLoadFailed(const std::string& unitId, const AdError& error) = 0;
    virtual void onInterstitialDisplayFailed(const std::string& unitId, const AdError& error) = 0;
    virtual void onInterstitialHidden(const std::string& unitId) = 0;
};

class IAdMediation {
  public:
    virtual ~IAdMediation() = default;

    // Starts the network's initialisation with the key; onInitialized runs once it is done.
    virtual void initialize(const std::string& sdkKey, std::function<void()> onInitialized) = 0;
    // Where the callbacks go; null: nowhere.
    virtual void setListener(IAdMediationListener* listener) = 0;

    // A load answers, some time later, with a loaded or a load-failed callback. A unit holds at
    // most one loaded advertisement; a show uses it up.
    virtual void loadRewarded(const std::string& unitId) = 0;
    virtual bool isRewardedReady(const std::string& unitId) const = 0;
    virtual void showRewarded(const std::string& unitId, const std::string& placement) = 0;
    virtual void loadInterstitial(const std::string& unitId) = 0;
    virtual bool isInterstitialReady(const std::string& unitId) const = 0;
    virtual void showInterstitial(const std::string& unitId, const std::string& placement) = 0;

    // For the developer panel's debugger: what kind of network this is ("scripted", "house"),
    // and a few lines on its state (the units loaded, the loads pending).
    virtual std::string kind() const = 0;
    virtual std::string stateText() const = 0;
};

}  // namespace vh
