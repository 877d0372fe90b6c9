#include "platform/ads_stand_in.h"

#include "platform/log.h"

namespace vh {

bool AdsStandIn::IsRewardedReady(const std::string& /*placement*/) const {
    return !outcomes_.empty() && outcomes_.front() != AdOutcome::NotReady;
}

void AdsStandIn::showRewarded(const std::string& placement) {
    Log::info("ADS > ShowRewarded " + placement);
    currentRewardedPlacement_ = placement;
    rewarded_ = false;
    if (outcomes_.empty()) return;
    const AdOutcome outcome = outcomes_.front();
    outcomes_.pop_front();
    switch (outcome) {
        case AdOutcome::Rewarded:
            Log::info("ADS > OnRewardedAdReceivedRewardEvent " + currentRewardedPlacement_);
            rewarded_ = true;
            report(true);
            Log::info("ADS > OnRewardedAdHiddenEvent " + currentRewardedPlacement_);
            break;
        case AdOutcome::Closed:
            Log::info("ADS > OnRewardedAdHiddenEvent " + currentRewardedPlacement_);
            report(false);
            break;
        case AdOutcome::NotReady:
            break;
    }
}

void AdsStandIn::report(bool rewarded) {
    if (sink_) sink_(currentRewardedPlacement_, rewarded);
}

}  // namespace vh
