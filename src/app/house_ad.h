#pragma once
// The desktop window's advertisement network: the game advertises its own store in a full-screen
// overlay built with the interface toolkit. A dimmed backdrop takes every pointer, so nothing
// under it (the map, windows) can be touched while the advertisement is up.
//
// The rewarded form counts down kRewardedSeconds and grants the reward when the count ends; the
// close button is there from the start, and closing before the end grants nothing. The
// interstitial form grants no reward; its close button appears after kInterstitialSeconds. The
// card's button opens the game's store: at once from an interstitial, which it ends; from a
// rewarded one when that is closed, so the reward still comes at the end of its count.
// Loads succeed kLoadSeconds after the request. Times are unscaled, so a sped-up game does not
// shorten an advertisement.
//
// Once an advertisement is loaded the overlay is built hidden and its art and texts rasterised a
// little in each frame (not in a new scene's first frames, which build that scene), so that the
// first show draws at once instead of rasterising the full-card picture in the frame it opens.
#include <functional>
#include <map>
#include <string>

#include "engine/handle.h"
#include "platform/ad_mediation.h"
#include "screens/art_warmer.h"

namespace vh {

class Button;
class Engine;
class GameObject;
class UiText;

class HouseAdMediation final : public IAdMediation {
  public:
    static constexpr double kRewardedSeconds = 10;
    static constexpr double kInterstitialSeconds = 5;
    static constexpr double kLoadSeconds = 0.5;
    static constexpr const char* kOverlayName = "HouseAd";

    explicit HouseAdMediation(Engine& engine) : engine_(engine) {}
    ~HouseAdMediation() override;
    HouseAdMediation(const HouseAdMediation&) = delete;
    HouseAdMediation& operator=(const HouseAdMediation&) = delete;

    // Advances the loads and the countdown of the advertisement shown.
    void frame(double unscaledSeconds);

    bool showing() const { return showing_; }
    // Opens the store for the card's button; when empty, the store screen is pushed over the map.
    std::function<void()> openStoreHook;
    // Seconds left of the countdown; 0 once it has ended.
    double secondsLeft() const { return secondsLeft_; }

    // --- IAdMediation
    void initialize(const std::string& sdkKey, std::function<void()> onInitialized) override;
    void setListener(IAdMediationListener* listener) override { listener_ = listener; }
    void loadRewarded(const std::string& unitId) override { load(unitId, true); }
    bool isRewardedReady(const std::string& unitId) const override { return isLoaded(unitId); }
    void showRewarded(const std::string& unitId, const std::string& placement) override;
    void loadInterstitial(const std::string& unitId) override { load(unitId, false); }
    bool isInterstitialReady(const std::string& unitId) const override { return isLoaded(unitId); }
    void showInterstitial(const std::string& unitId, const std::string& placement) override;
    std::string kind() const override { return "house"; }
    std::string stateText() const override;

  private:
    struct Unit {
        bool rewarded = true;
        bool loaded = false;
        double loading = -1;  // seconds until loaded; negative: no load asked for
    };
    void load(const std::string& unitId, bool rewarded);
    bool isLoaded(const std::string& unitId) const;
    void show(const std::string& unitId, bool rewarded);
    // The overlay, built on first use and again when a scene load took it.
    GameObject* overlay();
    void build();
    // Builds the overlay ahead and warms it, one frame's share at a time.
    void warmAhead();
    void refresh();
    void close();
    void click();
    void openStore();

    Engine& engine_;
    IAdMediationListener* listener_ = nullptr;
    std::map<std::string, Unit> units_;
    Handle<GameObject> overlay_;
    Handle<UiText> countdown_;
    Handle<GameObject> close_;
    ArtWarmer warmer_;
    int sceneLoads_ = -1;
    int sceneFrames_ = 0;
    bool showing_ = false;
    bool showingRewarded_ = false;
    bool granted_ = false;
    // The card's button was pressed: the store opens when the advertisement closes.
    bool storeAfterClose_ = false;
    std::string showingUnit_;
    double secondsLeft_ = 0;
};

}  // namespace vh
