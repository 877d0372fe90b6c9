#include "platform/ads.h"

#include <algorithm>

#include "platform/log.h"

namespace vh {

AdsStandIn& Ads::standIn() {
    static AdsStandIn service;
    return service;
}

void Ads::Log(const std::string& text) {
    vh::Log::info("ADS > " + text);
}

void Ads::Init() {
    if (service_ != nullptr) {
        service_->Init();
        return;
    }
    if (initialized_) return;
    initialized_ = true;
    standIn().setResultSink(&Ads::onResult);
    Log("initialized");
}

bool Ads::initialized() {
    return service_ != nullptr ? service_->initialized() : initialized_;
}

bool Ads::IsRewardedReady(const std::string& placement) {
    return service_ != nullptr ? service_->IsRewardedReady(placement) : standIn().IsRewardedReady(placement);
}

bool Ads::IsInterstitialReady(const std::string& placement) {
    return service_ != nullptr && service_->IsInterstitialReady(placement);
}

void Ads::showRewarded(const std::string& placement) {
    if (service_ != nullptr) {
        service_->showRewarded(placement);
        return;
    }
    currentRewardedPlacement_ = placement;
    standIn().setResultSink(&Ads::onResult);
    standIn().showRewarded(placement);
}

void Ads::showInterstitial(const std::string& placement) {
    if (service_ != nullptr) {
        service_->showInterstitial(placement);
        return;
    }
    currentInterstitialPlacement_ = placement;
    Log("ShowInterstitial " + placement);
}

const std::string& Ads::currentRewardedPlacement() {
    return service_ != nullptr ? service_->currentRewardedPlacement() : currentRewardedPlacement_;
}

const std::string& Ads::currentInterstitialPlacement() {
    return service_ != nullptr ? service_->currentInterstitialPlacement() : currentInterstitialPlacement_;
}

void Ads::AddListener(IAdsRewardedListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void Ads::RemoveListener(IAdsRewardedListener* listener) {
    std::erase(listeners_, listener);
}

void Ads::onResult(const std::string& placement, bool rewarded) {
    const std::vector<IAdsRewardedListener*> snapshot = listeners_;
    if (rewarded) {
        for (IAdsRewardedListener* l : snapshot) l->OnRewardedAdsDidReward(placement);
    }
    for (IAdsRewardedListener* l : snapshot) l->OnRewardedAdsDidFinish(placement, ShowAdsResult::Finished);
    if (sink_) sink_(placement, rewarded);
}

void Ads::reset() {
    service_ = nullptr;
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
