#pragma once
// The developer resource cheats. Each command rewrites money, science, gold, the energy banks or
// the high-water marks at once, reading the values the earlier commands of the same step left.
#include "simulation/systems/player_input_system.h"

namespace vh {

class PlayerCheatSystem final : public PlayerInputSystem {
  public:
    explicit PlayerCheatSystem(Contexts& contexts);

  protected:
    bool Filter(InputEntity& entity) override { return entity.hasInputCheat(); }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    void addResources(int factor, int gold);
    void resetResources();
    void resetMax();
    void addGold(int amount);
};

}  // namespace vh
