#pragma once
// Selling the train's cargo: the x-energy becomes money one to one and the train leaves on its
// trip. Any number of sell commands in a step sell once.
#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;

class PlayerSellEnergySystem final : public PlayerInputSystem {
  public:
    PlayerSellEnergySystem(Contexts& contexts, Services& services);

    // Also ends the step's sale events, after the listeners have heard them.
    void Cleanup() override;

  protected:
    bool Filter(InputEntity& entity) override { return entity.isInputSell(); }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    ecs::Group* eventGroup_ = nullptr;  // looked up on the first clean-up
    std::vector<GameEntity*> events_;
};

}  // namespace vh
