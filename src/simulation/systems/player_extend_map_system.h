#pragma once
// Map extension: each position becomes a new opened cell, one plate each, while plates last.
#include "simulation/systems/player_input_system.h"

namespace vh {

class PlayerExtendMapSystem final : public PlayerInputSystem {
  public:
    explicit PlayerExtendMapSystem(Contexts& contexts);

  protected:
    bool Filter(InputEntity& entity) override { return entity.hasInputExtendMap(); }
    void Execute(std::vector<InputEntity*>& entities) override;
};

}  // namespace vh
