/*
 * Runs rewarded and interstitial advertisements over one mediation network and turns the network's
 * callbacks into game results. Init starts the network, whose completion registers the service as
 * listener and requests the first two ads; after a show ends or fails to display, the next ad is
 * requested, and a failed load is retried with a growing delay. A rewarded show opens one pending
 * answer, which postResult delivers at most once to the sink. The lower half owns the process's
 * instance: it picks the network, drives it each frame from the engine's dispatcher and sends
 * results to the current level.
 */
#include "app/ads_service.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/house_ad.h"
#include "engine/engine.h"
#include "engine/routine.h"
#include "platform/ads_stand_in.h"
#include "platform/analytics.h"
#include "platform/app_config.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "simulation/map_logic.h"
#include "simulation/systems/ad_reward_system.h"

namespace vh {

// The mediation is kept by reference and must outlive the service. alive_ holds the one strong
// pointer to the service's address; delayed callbacks keep weak copies, which no longer lock once
// the service is destroyed.
AdsService::AdsService(IAdMediation& mediation, Host host, ResultSink sink, Units units)
    : REWARDED_AD_UNIT_ID(std::move(units.rewarded)),
      INTERSTITIAL_AD_UNIT_ID(std::move(units.interstitial)),
      mediation_(mediation),
      host_(std::move(host)),
      sink_(std::move(sink)),
      sdkKey_(std::move(units.sdkKey)),
      alive_(std::make_shared<AdsService*>(this)) {}

// Detaches the listener so that the network cannot call a destroyed object. The global entry is
// cleared only when it still names this service, so a replacement installed earlier stays.
AdsService::~AdsService() {
    mediation_.setListener(nullptr);
    if (Ads::installed() == this) Ads::install(nullptr);
}

// Seconds to wait, doubling with each failure in a row: attempts 1, 2 and 3 give 2, 4 and 8 while
// below the exponent cap, after which the delay stays constant.
double AdsService::retryDelay(int attempt) {
    return std::pow(2.0, std::min(kMaxRetryExponent, attempt));
}

// Starts the interstitial clock at the service's first use, so the time since the last
// interstitial is not measured from an older value. Later calls leave it alone, as they would
// otherwise erase the time of a real show.
void AdsService::firstUse() {
    if (used_) return;
    used_ = true;
    Ads::lastInterstitialTime = host_.unscaledTime ? host_.unscaledTime() : 0;
}

void AdsService::Init() {
    firstUse();
    if (initialized_) return;
    // Set before the network answers, so a second Init during a slow start does not initialise it
    // twice.
    initialized_ = true;
    // The key goes to the network and nowhere else: no log line carries it.
    mediation_.initialize(sdkKey_, [weak = std::weak_ptr<AdsService*>(alive_)] {
        const std::shared_ptr<AdsService*> self = weak.lock();
        if (!self) return;
        AdsService& s = **self;
        Ads::Log("SDK initialized, " + s.mediation_.kind());
        // The listener goes in before the loads, so that a load which finishes at once still
        // reaches the service.
        s.mediation_.setListener(&s);
        s.mediation_.loadRewarded(s.REWARDED_AD_UNIT_ID);
        s.mediation_.loadInterstitial(s.INTERSTITIAL_AD_UNIT_ID);
    });
}

// Readiness belongs to the ad unit, which all placements share, so the placement makes no
// difference here.
bool AdsService::IsRewardedReady(const std::string& /*placement*/) {
    firstUse();
    return mediation_.isRewardedReady(REWARDED_AD_UNIT_ID);
}

bool AdsService::IsInterstitialReady(const std::string& /*placement*/) {
    firstUse();
    return mediation_.isInterstitialReady(INTERSTITIAL_AD_UNIT_ID);
}

void AdsService::showRewarded(const std::string& placement) {
    firstUse();
    Ads::Log("ShowRewarded " + placement);
    // A show of an earlier ad that never reported its end is over now, without a reward.
    postResult(false);
    // Changed only after the earlier show is closed, because postResult sends the stored
    // placement. With "a" still open when "b" is requested, the sink gets "a" with false before
    // "b" takes its place.
    currentRewardedPlacement_ = placement;
    rewarded = false;
    showOpen_ = true;
    if (!mediation_.isRewardedReady(REWARDED_AD_UNIT_ID)) {
        // Nothing to show: the caller's waiting command is answered at once, so that the next
        // advertisement cannot grant it.
        postResult(false);
        return;
    }
    Analytics::Custom("rv_start", "placement", placement, "delay", "0");
    const double now = host_.unscaledTime ? host_.unscaledTime() : 0;
    // Pushes the next interstitial back after a rewarded ad. With a clock of 100, a last time of
    // 40 moves forward by the constant, while one of 100 or more stays, so postponements do not
    // pile up once the time has reached the clock.
    if (Ads::lastInterstitialTime < now) Ads::lastInterstitialTime += kRewardedPostponesInterstitial;
    mediation_.showRewarded(REWARDED_AD_UNIT_ID, placement);
}

// Unlike a rewarded show, this one has no pending answer: when no ad is ready it returns without
// telling the sink. The interstitial clock restarts as the show is requested, and a display
// failure does not set it back.
void AdsService::showInterstitial(const std::string& placement) {
    firstUse();
    Ads::Log("ShowInterstitial " + placement);
    currentInterstitialPlacement_ = placement;
    if (!mediation_.isInterstitialReady(INTERSTITIAL_AD_UNIT_ID)) return;
    Ads::lastInterstitialTime = host_.unscaledTime ? host_.unscaledTime() : 0;
    Analytics::Custom("it_start");
    mediation_.showInterstitial(INTERSTITIAL_AD_UNIT_ID, placement);
}

// Delivers the answer of the open show and ignores further ones, so a reward followed by the
// hidden event grants once and is not then reported as refused.
void AdsService::postResult(bool rewardedResult) {
    if (!showOpen_) return;
    // Closed before the sink runs, so a result raised from inside the sink cannot answer the same
    // show again.
    showOpen_ = false;
    if (sink_) sink_(currentRewardedPlacement_, rewardedResult);
}

void AdsService::retry(bool rewardedUnit, const std::string& unitId, int attempt) {
    const double delay = retryDelay(attempt);
    // A host without a delay function gets no retry; the unit then stays unloaded until something
    // else requests it.
    if (!host_.invokeWithDelay) return;
    // The unit id is copied and the service held weakly, since the delay may end after the service
    // is gone; the load is then skipped.
    host_.invokeWithDelay(delay, [weak = std::weak_ptr<AdsService*>(alive_), rewardedUnit, unitId] {
        const std::shared_ptr<AdsService*> self = weak.lock();
        if (!self) return;
        if (rewardedUnit) {
            (*self)->mediation_.loadRewarded(unitId);
        } else {
            (*self)->mediation_.loadInterstitial(unitId);
        }
    });
}

// --- rewarded callbacks

void AdsService::onRewardedLoaded(const std::string& /*unitId*/) {
    Ads::Log("OnRewardedAdLoadedEvent " + currentRewardedPlacement_);
    // A successful load ends the run of failures, so the next failure starts again at the shortest
    // delay.
    rewardedRetryAttempt = 0;
    for (IAdsRewardedListener* l : Ads::listenersSnapshot()) l->OnRewardedAdsReady(currentRewardedPlacement_);
}

void AdsService::onRewardedLoadFailed(const std::string& unitId, const AdError& error) {
    Ads::Log("OnRewardedAdLoadFailedEvent " + currentRewardedPlacement_ + " " + error.message);
    lastError_ = "rewarded load " + error.code + " " + error.message;
    Analytics::Custom("rv_error", "ErrorType", "Load", "ErrorCode", error.code);
    // Counted before the delay is computed, so the first failure passes 1 and waits 2 seconds.
    // Rewarded and interstitial failures are counted apart.
    rewardedRetryAttempt += 1;
    retry(true, unitId, rewardedRetryAttempt);
}

void AdsService::onRewardedDisplayFailed(const std::string& /*unitId*/, const AdError& error) {
    Ads::Log("OnRewardedAdFailedToDisplayEvent " + currentRewardedPlacement_ + " " + error.code);
    lastError_ = "rewarded display " + error.code + " " + error.message;
    Analytics::Custom("rv_error", "ErrorType", "Display", "ErrorCode", error.message);
    // Nothing was watched, so the waiting command is answered without a reward. The next load
    // follows at once, as the backoff applies to failed loads only.
    postResult(false);
    mediation_.loadRewarded(REWARDED_AD_UNIT_ID);
}

void AdsService::onRewardedDisplayed(const std::string& /*unitId*/) {
    Ads::Log("OnRewardedAdDisplayedEvent ");
}

void AdsService::onRewardedClicked(const std::string& /*unitId*/) {
    Ads::Log("OnRewardedAdClickedEvent " + currentRewardedPlacement_);
    Analytics::Custom("rv_click");
}

void AdsService::onRewardedHidden(const std::string& /*unitId*/) {
    Ads::Log("OnRewardedAdHiddenEvent " + currentRewardedPlacement_);
    // Listeners are told the ad finished whether or not it was rewarded; the reward itself has its
    // own call.
    for (IAdsRewardedListener* l : Ads::listenersSnapshot()) {
        l->OnRewardedAdsDidFinish(currentRewardedPlacement_, ShowAdsResult::Finished);
    }
    // Closing the ad early brings no reward callback, so this is where the caller learns of the
    // refusal. After a reward, the answer has already gone out.
    if (!rewarded) postResult(false);
    showOpen_ = false;
    mediation_.loadRewarded(REWARDED_AD_UNIT_ID);
}

void AdsService::onRewardedReceivedReward(const std::string& /*unitId*/, const AdReward& /*reward*/) {
    Ads::Log("OnRewardedAdReceivedRewardEvent " + currentRewardedPlacement_);
    // Set before the listeners and the sink run, so that the hidden event which follows does not
    // post a refusal. The network's reward details are not used; the placement alone goes on to
    // the sink.
    rewarded = true;
    Analytics::Custom("rv_finish", "placement", currentRewardedPlacement_);
    for (IAdsRewardedListener* l : Ads::listenersSnapshot())
        l->OnRewardedAdsDidReward(currentRewardedPlacement_);
    postResult(true);
}

// --- interstitial callbacks

void AdsService::onInterstitialLoaded(const std::string& /*unitId*/) {
    Ads::Log("OnInterstitialLoadedEvent " + currentInterstitialPlacement_);
    interstitialRetryAttempt = 0;
}

void AdsService::onInterstitialClicked(const std::string& /*unitId*/) {
    Ads::Log("OnInterstitialClickedEvent " + currentInterstitialPlacement_);
    Analytics::Custom("it_click");
}

void AdsService::onInterstitialLoadFailed(const std::string& unitId, const AdError& error) {
    Ads::Log("OnInterstitialLoadFailedEvent " + currentInterstitialPlacement_);
    lastError_ = "interstitial load " + error.code + " " + error.message;
    Analytics::Custom("it_error", "ErrorType", "Load", "ErrorCode", error.code);
    interstitialRetryAttempt += 1;
    retry(false, unitId, interstitialRetryAttempt);
}

void AdsService::onInterstitialDisplayFailed(const std::string& /*unitId*/, const AdError& error) {
    Ads::Log("InterstitialFailedToDisplayEvent " + currentInterstitialPlacement_ + " " + error.code);
    lastError_ = "interstitial display " + error.code + " " + error.message;
    Analytics::Custom("it_error", "ErrorType", "Display", "ErrorCode", error.code);
    // Requests a replacement straight away, with no result to post, since nobody waits on an
    // interstitial.
    mediation_.loadInterstitial(INTERSTITIAL_AD_UNIT_ID);
}

void AdsService::onInterstitialHidden(const std::string& /*unitId*/) {
    Ads::Log("OnInterstitialHiddenEvent " + currentInterstitialPlacement_);
    Analytics::Custom("it_finish");
    mediation_.loadInterstitial(INTERSTITIAL_AD_UNIT_ID);
}

// Asks the mediation directly instead of through IsRewardedReady, so that reading the state does
// not count as first use and start the interstitial clock.
std::string AdsService::debuggerText() const {
    auto ready = [](bool r) { return r ? "loaded" : "not loaded"; };
    std::string text = "mediation: " + mediation_.kind() + (initialized_ ? "" : " (not initialised)") + "\n";
    text += "rewarded " + REWARDED_AD_UNIT_ID + ": " +
            ready(mediation_.isRewardedReady(REWARDED_AD_UNIT_ID)) + ", retry " +
            std::to_string(rewardedRetryAttempt) + "\n";
    text += "interstitial " + INTERSTITIAL_AD_UNIT_ID + ": " +
            ready(mediation_.isInterstitialReady(INTERSTITIAL_AD_UNIT_ID)) + ", retry " +
            std::to_string(interstitialRetryAttempt) + "\n";
    text += "last error: " + (lastError_.empty() ? std::string("none") : lastError_) + "\n";
    text += mediation_.stateText();
    return text;
}

// --- the process's service

namespace {

// The action is a by-value parameter, so it lives in the coroutine's frame until the wait is over.
Routine delayed(double seconds, std::function<void()> action) {
    co_await waitSeconds(seconds);
    if (action) action();
}

// Ends when the service it drives has gone (the token expired).
Routine everyFrame(std::function<void(double unscaledDt)> tick, const EngineTime* time,
                   std::weak_ptr<int> token) {
    for (;;) {
        co_await nextFrame();
        // Checked after the wait and before the tick, because the tick holds a raw pointer to a
        // mediation that may have been destroyed between frames.
        if (token.expired()) co_return;
        tick(time->unscaledDeltaTime());
    }
}

// The token is the sole strong reference to the frame loop's right to run; dropping it ends the
// loop at its next frame.
struct Installed {
    std::shared_ptr<int> token;
    std::unique_ptr<IAdMediation> mediation;
    std::unique_ptr<AdsService> service;
};

// Never destroyed at exit: the house network's overlay lives in the engine's scene, which is gone
// by then. Tests uninstall while their engine still runs.
Installed& installed() {
    static auto* slot = new Installed();
    return *slot;
}

// Into the Input context of the level being played, handled in its next step.
void postToCurrentLevel(const std::string& placement, bool rewarded) {
    // A result can arrive when no level is being played. It is logged and dropped, not kept for
    // the next level.
    if (MapLogic::instance == nullptr) {
        Ads::Log("no level for the result " + placement + (rewarded ? " rewarded" : " not rewarded") +
                 ", dropped");
        return;
    }
    postAdViewResult(MapLogic::instance->getInputContext(), placement, rewarded);
}

}  // namespace

// A known name in the configuration wins. Any other non-empty name is warned about and treated
// like an empty one: "other" gives "house" on a window back-end and "scripted" elsewhere.
std::string adMediationKind(const AppConfig& config, bool window) {
    if (config.adMediation == "house" || config.adMediation == "scripted") return config.adMediation;
    if (!config.adMediation.empty()) {
        Log::warning("ad_mediation \"" + config.adMediation + "\" is not a network; using the back-end's");
    }
    return window ? "house" : "scripted";
}

AdsService* installAdsService(Engine& engine) {
    Installed& slot = installed();
    // One service per process: a second call returns the existing one and ignores its engine
    // argument until uninstallAdsService has run.
    if (slot.service) return slot.service.get();
    const AppConfig& config = platform().appConfig();
    const std::string kind = adMediationKind(config, engine.backend().kind() == BackendKind::Window);
    std::function<void(double)> tick;
    if (kind == "house") {
        auto house = std::make_unique<HouseAdMediation>(engine);
        // Taken before the move; ownership passes to the slot but the object stays at the same
        // address, so the tick's pointer remains valid.
        HouseAdMediation* raw = house.get();
        tick = [raw](double dt) { raw->frame(dt); };
        slot.mediation = std::move(house);
    } else {
        auto scripted = std::make_unique<ScriptedAdMediation>();
        ScriptedAdMediation* raw = scripted.get();
        tick = [raw](double) { raw->frame(); };
        slot.mediation = std::move(scripted);
    }
    // The host functions below hold the engine and its dispatcher by reference, so the service
    // must be uninstalled before the engine goes.
    MainThreadDispatcher& dispatcher = engine.dispatcher();
    AdsService::Host host;
    host.invokeWithDelay = [&dispatcher](double seconds, std::function<void()> action) {
        dispatcher.start(delayed(seconds, std::move(action)));
    };
    host.unscaledTime = [&engine] { return engine.time().unscaledTime(); };
    slot.service = std::make_unique<AdsService>(
        *slot.mediation, std::move(host), &postToCurrentLevel,
        AdsService::Units{config.adSdkKey, config.rewardedAdUnitId, config.interstitialAdUnitId});
    // Must exist before the loop starts: everyFrame receives a weak copy, and with an empty token
    // it would stop at its first frame.
    slot.token = std::make_shared<int>(0);
    dispatcher.start(everyFrame(std::move(tick), &engine.time(), slot.token));
    Ads::install(slot.service.get());
    Ads::Log("service installed, " + kind);
    return slot.service.get();
}

// Null before the first install and again after an uninstall.
AdsService* installedAdsService() {
    return installed().service.get();
}

void uninstallAdsService() {
    Installed& slot = installed();
    // The order matters: the token goes first to stop the frame loop, then the service, whose
    // destructor still calls the mediation to detach itself, and the mediation last. With nothing
    // installed, all three resets do nothing.
    slot.token.reset();
    slot.service.reset();
    slot.mediation.reset();
}

std::string adsDebuggerText() {
    const AdsService* service = installedAdsService();
    return service != nullptr ? service->debuggerText() : "no advertisement service";
}

}  // namespace vh
