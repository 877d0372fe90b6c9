/*
 * Forwards the static advertisement calls to the installed service, which then keeps its own
 * initialised flag and current placements. With none installed, the class falls back on its static
 * fields: readiness is false, and a show only records its placement and writes a log line. The
 * listener list is kept here in both cases.
 */
#include "platform/ads.h"

#include <algorithm>

#include "platform/log.h"

namespace vh {

void Ads::Log(const std::string& text) {
    // Qualified because plain Log names this member function inside the class.
    vh::Log::info("ADS > " + text);
}

void Ads::Init() {
    if (service_ != nullptr) {
        // Repeated calls reach the service too; the guard below covers only the case without one.
        service_->Init();
        return;
    }
    if (initialized_) return;
    initialized_ = true;
    Log("initialized");
}

bool Ads::initialized() {
    return service_ != nullptr ? service_->initialized() : initialized_;
}

bool Ads::IsRewardedReady(const std::string& placement) {
    return service_ != nullptr && service_->IsRewardedReady(placement);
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
    Log("ShowRewarded " + placement);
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
    // A second registration keeps the listener's first place in the order.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void Ads::RemoveListener(IAdsRewardedListener* listener) {
    std::erase(listeners_, listener);
}

void Ads::reset() {
    // The pointer is only dropped; the service's owner still has to destroy it.
    service_ = nullptr;
    initialized_ = false;
    listeners_.clear();
    currentRewardedPlacement_.clear();
    currentInterstitialPlacement_.clear();
    lastInterstitialTime = 0;
}

}  // namespace vh
