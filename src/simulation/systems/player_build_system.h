#pragma once
// Build commands: each position of a command gets the building when there is money for it; the
// unique kinds (the train) replace the one building of their kind instead.
#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;

class PlayerBuildSystem final : public PlayerInputSystem {
  public:
    PlayerBuildSystem(Contexts& contexts, Services& services);

  protected:
    bool Filter(InputEntity& entity) override { return entity.hasInputBuild(); }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
};

}  // namespace vh
