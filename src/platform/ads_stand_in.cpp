/*
 * Plays an advertisement network from queues of scripted answers and endings, kept separately for
 * rewarded and interstitial units. Requests and scripted answers may arrive in either order; pump
 * pairs them first come, first served, and reports a result once its latency has run out. A
 * successful answer marks the unit loaded, and a show clears that mark and runs its callbacks
 * before returning. Time moves only through frame.
 */
#include "platform/ads_stand_in.h"

#include "platform/log.h"

namespace vh {

void ScriptedAdMediation::scriptLoad(AdKind kind, Load load) {
    sideOf(kind).loads.push_back(std::move(load));
    pump();
}

void ScriptedAdMediation::scriptShow(AdKind kind, Show show) {
    sideOf(kind).shows.push_back(std::move(show));
}

void ScriptedAdMediation::script(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Rewarded:
            // The ending is queued before the load: with no latency, scriptLoad can report the
            // load at once, and a listener that shows right away must already find this ending.
            scriptShow(AdKind::Rewarded, shows(Ending::Reward));
            scriptLoad(AdKind::Rewarded, loaded());
            break;
        case AdOutcome::Closed:
            scriptShow(AdKind::Rewarded, shows(Ending::Close));
            scriptLoad(AdKind::Rewarded, loaded());
            break;
        case AdOutcome::NotReady:
            scriptLoad(AdKind::Rewarded, failed("NO_FILL", "no advertisement to show"));
            break;
    }
}

void ScriptedAdMediation::clearScript() {
    for (Side* side : {&rewarded_, &interstitial_}) {
        side->loads.clear();
        side->shows.clear();
        // Answers already handed to a request came from the script, so those requests go with it.
        // Requests still without an answer stay and wait for the next script.
        std::erase_if(side->pending, [](const Pending& p) { return p.answered; });
    }
}

void ScriptedAdMediation::expireLoaded() {
    for (Side* side : {&rewarded_, &interstitial_}) {
        for (auto& [unit, isLoaded] : side->loadedUnits) isLoaded = false;
    }
}

void ScriptedAdMediation::initialize(const std::string& /*sdkKey*/, std::function<void()> onInitialized) {
    ++initializeCalls_;
    // Runs before initialize returns, so the caller must be ready for it by then.
    if (onInitialized) onInitialized();
}

void ScriptedAdMediation::load(AdKind kind, const std::string& unitId) {
    Side& side = sideOf(kind);
    // Counted before the duplicate check, so a repeated request for a waiting unit raises the
    // count without joining the queue.
    ++side.requests;
    // A unit has one advertisement at a time, and one request for it.
    for (const Pending& p : side.pending) {
        if (p.unitId == unitId) return;
    }
    side.pending.push_back({unitId, latencyFrames_, false, {}});
    pump();
}

bool ScriptedAdMediation::ready(AdKind kind, const std::string& unitId) const {
    const Side& side = sideOf(kind);
    const auto it = side.loadedUnits.find(unitId);
    return it != side.loadedUnits.end() && it->second;
}

void ScriptedAdMediation::frame() {
    for (Side* side : {&rewarded_, &interstitial_}) {
        for (Pending& p : side->pending) {
            // Requests without an answer count down too, to no effect: pump sets the latency
            // afresh when it gives them one.
            if (p.framesLeft > 0) --p.framesLeft;
        }
    }
    pump();
}

void ScriptedAdMediation::pump() {
    // A callback that loads or scripts comes back in here. It returns at once, and the outer loop
    // picks up the new work, because gave was set before the callback and forces another pass.
    if (pumping_) return;
    pumping_ = true;
    bool gave = true;
    while (gave) {
        gave = false;
        for (AdKind kind : {AdKind::Rewarded, AdKind::Interstitial}) {
            Side& side = sideOf(kind);
            for (Pending& p : side.pending) {
                if (p.answered || side.loads.empty()) continue;
                p.answer = side.loads.front();
                side.loads.pop_front();
                p.answered = true;
                // The wait starts when request and answer meet. With a latency of 2, the result is
                // given during the second frame call after that.
                p.framesLeft = latencyFrames_;
            }
            // Only the front request is looked at, so results of one kind are reported in request
            // order.
            if (side.pending.empty() || !side.pending.front().answered ||
                side.pending.front().framesLeft > 0) {
                continue;
            }
            // Copied and removed before the callback, which may add to the queue or request the
            // same unit again.
            const Pending due = side.pending.front();
            side.pending.pop_front();
            side.loadedUnits[due.unitId] = due.answer.ok;
            gave = true;
            if (listener_ == nullptr) continue;
            if (kind == AdKind::Rewarded) {
                if (due.answer.ok) {
                    listener_->onRewardedLoaded(due.unitId);
                } else {
                    listener_->onRewardedLoadFailed(due.unitId, due.answer.error);
                }
            } else if (due.answer.ok) {
                listener_->onInterstitialLoaded(due.unitId);
            } else {
                listener_->onInterstitialLoadFailed(due.unitId, due.answer.error);
            }
        }
    }
    pumping_ = false;
}

void ScriptedAdMediation::showRewarded(const std::string& unitId, const std::string& /*placement*/) {
    show(AdKind::Rewarded, unitId);
}

void ScriptedAdMediation::showInterstitial(const std::string& unitId, const std::string& /*placement*/) {
    show(AdKind::Interstitial, unitId);
}

void ScriptedAdMediation::show(AdKind kind, const std::string& unitId) {
    Side& side = sideOf(kind);
    Show how;
    if (!ready(kind, unitId)) {
        // A show with nothing loaded fails without using up a scripted ending; that stays for the
        // next show that has an advertisement.
        how = displayFails("AD_NOT_READY", "no advertisement is loaded for " + unitId);
    } else if (!side.shows.empty()) {
        how = side.shows.front();
        side.shows.pop_front();
    }
    // Cleared before the callbacks, so a load answered from inside one is not overwritten
    // afterwards. A display failure uses up the advertisement as well.
    side.loadedUnits[unitId] = false;
    // The callbacks of one show go to the same listener, even if one of them installs another.
    IAdMediationListener* l = listener_;
    if (l == nullptr) return;
    const bool rewarded = kind == AdKind::Rewarded;
    if (how.ending == Ending::DisplayFail) {
        if (rewarded) {
            l->onRewardedDisplayFailed(unitId, how.error);
        } else {
            l->onInterstitialDisplayFailed(unitId, how.error);
        }
        return;
    }
    if (rewarded) l->onRewardedDisplayed(unitId);
    if (how.clicked) {
        if (rewarded) {
            l->onRewardedClicked(unitId);
        } else {
            l->onInterstitialClicked(unitId);
        }
    }
    // The reward comes before hidden, so a listener knows the result when the advertisement
    // closes. An interstitial scripted with a reward just closes.
    if (rewarded && how.ending == Ending::Reward) l->onRewardedReceivedReward(unitId, {"reward", 1});
    if (rewarded) {
        l->onRewardedHidden(unitId);
    } else {
        l->onInterstitialHidden(unitId);
    }
}

std::string ScriptedAdMediation::stateText() const {
    std::string text;
    for (AdKind kind : {AdKind::Rewarded, AdKind::Interstitial}) {
        const Side& side = sideOf(kind);
        text += kind == AdKind::Rewarded ? "rewarded:" : "interstitial:";
        for (const auto& [unit, isLoaded] : side.loadedUnits) {
            text += " " + unit + (isLoaded ? " loaded" : " empty");
        }
        for (const Pending& p : side.pending) text += " " + p.unitId + " loading";
        text += "; scripted loads " + std::to_string(side.loads.size()) + ", shows " +
                std::to_string(side.shows.size()) + "\n";
    }
    return text;
}

}  // namespace vh
