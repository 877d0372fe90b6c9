#pragma once
// The player's refill of the ship standing at a cell; each ship at most once per batch.
#include <vector>

#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;

class PlayerRefillSystem final : public PlayerInputSystem {
  public:
    PlayerRefillSystem(Contexts& contexts, Services& services);

  protected:
    bool Filter(InputEntity& entity) override { return entity.isEnabled() && entity.hasInputRefill(); }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    std::vector<GameEntity*> handled_;
};

}  // namespace vh
