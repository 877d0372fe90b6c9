#pragma once
// Rewarded advertisement results: a rewarded result lets every command that waits for an
// advertisement be applied in the same step; a failed or skipped one destroys them unapplied.
// The clean-up destroys every entity with a result, the waiting commands included.
#include <string>

#include "simulation/systems/player_input_system.h"

namespace vh {

class AdRewardSystem final : public PlayerInputSystem {
  public:
    explicit AdRewardSystem(Contexts& contexts);

  protected:
    // Only results posted by the advertisement service; waiting commands that were given a result
    // here carry one too.
    bool Filter(InputEntity& entity) override {
        return entity.isEnabled() && entity.hasAdViewResult() && !entity.hasInputWatchRewardedAd();
    }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    std::vector<InputEntity*> waiting_;
};

// Posts one advertisement result as the advertisement service does: an Input entity with
// AdViewResult, handled in the next step.
void postAdViewResult(InputContext& input, const std::string& placement, bool rewarded);

}  // namespace vh
