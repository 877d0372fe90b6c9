#pragma once
// Switches the map's skin. Ownership is the store's business: the command is applied as given.
#include "simulation/systems/player_input_system.h"

namespace vh {

class PlayerSetSkinSystem final : public PlayerInputSystem {
  public:
    explicit PlayerSetSkinSystem(Contexts& contexts);

  protected:
    bool Filter(InputEntity& entity) override { return entity.isEnabled() && entity.hasInputSetSkin(); }
    void Execute(std::vector<InputEntity*>& entities) override;
};

}  // namespace vh
