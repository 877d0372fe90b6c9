#pragma once
// Scripted advertisements, where no advertisement network exists (tests and headless runs).
//
// ScriptedAdMediation is the network behind the game's advertisement service: each load request
// takes the next scripted answer of its kind (loaded, or failed with a code and a message), given
// after a latency counted in frames; each show of a loaded advertisement takes the next scripted
// ending (reward, close, display failure). A load with no answer scripted waits for one.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "platform/ad_mediation.h"

namespace vh {

enum class AdOutcome { Rewarded, Closed, NotReady };
enum class AdKind { Rewarded, Interstitial };

class ScriptedAdMediation final : public IAdMediation {
  public:
    struct Load {
        bool ok = true;
        AdError error;  // when not ok
    };
    enum class Ending { Reward, Close, DisplayFail };
    struct Show {
        Ending ending = Ending::Close;
        AdError error;         // for DisplayFail
        bool clicked = false;  // the player tapped the advertisement before it ended
    };

    static Load loaded() { return {}; }
    static Load failed(std::string code, std::string message) {
        return {false, {std::move(code), std::move(message)}};
    }
    static Show shows(Ending ending) { return {ending, {}, false}; }
    static Show displayFails(std::string code, std::string message) {
        return {Ending::DisplayFail, {std::move(code), std::move(message)}, false};
    }

    // The answer to the next load request of that kind; a request already waiting gets it.
    void scriptLoad(AdKind kind, Load load);
    // How the next show of that kind ends. Unscripted shows end with a close.
    void scriptShow(AdKind kind, Show show);
    // The rewarded short form: rewarded and closed are a load that succeeds and a show with that
    // ending; none ready is a load that fails with "NO_FILL".
    void script(AdOutcome outcome);
    void clearScript();
    // The loaded advertisements expire, as a network drops old ones: none is ready until the next
    // load is answered.
    void expireLoaded();

    // Load answers come this many frames after the request (or after the script, when the
    // request waited for it); 0: at once.
    void setLatencyFrames(int frames) { latencyFrames_ = frames < 0 ? 0 : frames; }
    // One frame: the answers whose latency ran out are given.
    void frame();

    int initializeCalls() const { return initializeCalls_; }
    // Load requests made so far, per kind (answered or not).
    int loadRequests(AdKind kind) const { return sideOf(kind).requests; }
    bool loadPending(AdKind kind) const { return !sideOf(kind).pending.empty(); }

    // --- IAdMediation
    void initialize(const std::string& sdkKey, std::function<void()> onInitialized) override;
    void setListener(IAdMediationListener* listener) override { listener_ = listener; }
    void loadRewarded(const std::string& unitId) override { load(AdKind::Rewarded, unitId); }
    bool isRewardedReady(const std::string& unitId) const override { return ready(AdKind::Rewarded, unitId); }
    void showRewarded(const std::string& unitId, const std::string& placement) override;
    void loadInterstitial(const std::string& unitId) override { load(AdKind::Interstitial, unitId); }
    bool isInterstitialReady(const std::string& unitId) const override {
        return ready(AdKind::Interstitial, unitId);
    }
    void showInterstitial(const std::string& unitId, const std::string& placement) override;
    std::string kind() const override { return "scripted"; }
    std::string stateText() const override;

  private:
    struct Pending {
        std::string unitId;
        int framesLeft = 0;
        bool answered = false;  // its answer is scripted; it is given when framesLeft reaches 0
        Load answer;
    };
    struct Side {
        std::deque<Load> loads;
        std::deque<Show> shows;
        std::deque<Pending> pending;
        std::map<std::string, bool> loadedUnits;
        int requests = 0;
    };
    Side& sideOf(AdKind kind) { return kind == AdKind::Rewarded ? rewarded_ : interstitial_; }
    const Side& sideOf(AdKind kind) const { return kind == AdKind::Rewarded ? rewarded_ : interstitial_; }
    void load(AdKind kind, const std::string& unitId);
    bool ready(AdKind kind, const std::string& unitId) const;
    void show(AdKind kind, const std::string& unitId);
    // Hands scripted answers to waiting requests and gives those that are due; a callback may
    // make new requests meanwhile.
    void pump();

    IAdMediationListener* listener_ = nullptr;
    Side rewarded_, interstitial_;
    int latencyFrames_ = 0;
    int initializeCalls_ = 0;
    bool pumping_ = false;
};

}  // namespace vh
