#include "platform/ads.h"

#include <algorithm>

#include "platform/log.h"

namespace vh {

AdsStandIn& Ads::standIn() {
    static AdsStandIn service;
    return service;
}

void Ads::Init() {
    if (initialized_) return;
    initialized_ = true;
    standIn().setResultSink(&Ads::onResult);
    Log::info("ADS > initialized");
}

bool Ads::IsRewardedReady(const std::string& placement) {
    return standIn().IsRewardedReady(placement);
}

bool Ads::IsInterstitialReady(const std::string&) {
    return false;
}

void Ads::showRewarded(const std::string& placement) {
    currentRewardedPlacement_ = placement;
    standIn().setResultSink(&Ads::onResult);
    standIn().showRewarded(placement);
}

void Ads::showInterstitial(const std::string& placement) {
    currentInterstitialPlacement_ = placement;
    Log::info("ADS > ShowInterstitial " + placement);
}

void Ads::addRewardedListener(IAdsRewardedListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void Ads::removeRewardedListener(IAdsRewardedListener* listener) {
    std::erase(listeners_, listener);
}

void Ads::onResult(const std::string& placement, bool rewarded) {
    // A listener may unregister itself while it is told.
    const std::vector<IAdsRewardedListener*> snapshot = listeners_;
    if (rewarded) {
        for (IAdsRewardedListener* l : snapshot) l->OnRewardedAdsDidReward(placement);
    }
    for (IAdsRewardedListener* l : snapshot) l->OnRewardedAdsDidFinish(placement, ShowAdsResult::Finished);
    if (sink_) sink_(placement, rewarded);
}

void Ads::reset() {
    initialized_ = false;
    listeners_.clear();
    sink_ = nullptr;
    currentRewardedPlacement_.clear();
    currentInterstitialPlacement_.clear();
    lastInterstitialTime = 0;
    standIn().clearScript();
    standIn().setResultSink(nullptr);
}

}  // namespace vh
