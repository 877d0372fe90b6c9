/*
 * Settles the commands that wait for a rewarded advertisement. A posted result arrives as its own
 * input entity, and Execute applies its outcome to the commands in the waiting group.
 */
#include "simulation/systems/ad_reward_system.h"

#include "platform/log.h"

namespace vh {

AdRewardSystem::AdRewardSystem(Contexts& contexts)
    : PlayerInputSystem(contexts, InputMatcher::AdViewResult()) {}

void AdRewardSystem::Execute(std::vector<InputEntity*>& entities) {
    ecs::Group& waiting = inputContext().GetGroup(InputMatcher::InputWatchRewardedAd());
    for (InputEntity* result : entities) {
        const AdViewResultComponent outcome = result->adViewResult();
        // Read again for each result, because an earlier one in the same step may have destroyed
        // commands.
        waiting.GetEntities(waiting_);
        if (waiting_.empty()) {
            Log::error("requestEntities.Length == 0, " + outcome.placement);
            continue;
        }
        // One result answers every waiting command, whatever placement each waited for.
        const std::vector<InputEntity*> requests = waiting_;
        for (InputEntity* request : requests) {
            if (!request->isEnabled()) continue;
            if (outcome.rewarded) {
                request->isApplyReward(true);
                // A second rewarded result can meet the same command again; the check keeps the
                // first placement.
                if (!request->hasAdViewResult()) request->AddAdViewResult(outcome.placement, true);
            } else {
                request->Destroy();
            }
        }
    }
    // No entity pointers are kept between steps.
    waiting_.clear();
}

void postAdViewResult(InputContext& input, const std::string& placement, bool rewarded) {
    input.CreateEntity().AddAdViewResult(placement, rewarded);
}

}  // namespace vh
