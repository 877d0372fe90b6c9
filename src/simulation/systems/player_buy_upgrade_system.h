#pragma once
// Upgrade purchases: one level per command, paid in money unless a rewarded advertisement paid it.
#include <functional>

#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;
class StaticDatabase;

class PlayerBuyUpgradeSystem final : public PlayerInputSystem {
  public:
    PlayerBuyUpgradeSystem(Contexts& contexts, Services& services, StaticDatabase* db);

    // The device's short vibration after a bought level (the platform's vibrator unless replaced;
    // none when cleared). The player turns it off with the settings key "VIBARTION_OFF".
    static std::function<void()> vibrate;

  protected:
    bool Filter(InputEntity& entity) override {
        return entity.hasInputBuyUpgrade() && entity.isApplyReward();
    }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    [[maybe_unused]] StaticDatabase* db_;
};

}  // namespace vh
