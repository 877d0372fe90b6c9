#pragma once
// Weed removal: a young weed goes for free, a grown one costs a weed tool unless an advertisement
// or an item pays for it. The building under the weed is unblocked once no live weed is left on
// its footprint.
#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;

class PlayerRemoveWeedSystem final : public PlayerInputSystem {
  public:
    PlayerRemoveWeedSystem(Contexts& contexts, Services& services);
    void Cleanup() override;

  protected:
    bool Filter(InputEntity& entity) override {
        return entity.isEnabled() && entity.hasInputRemoveWeed() && entity.isApplyReward();
    }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    ecs::Group* engineerEvents_ = nullptr;
};

}  // namespace vh
