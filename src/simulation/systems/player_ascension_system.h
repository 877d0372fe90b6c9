#pragma once
// Ascension: the level's ascension count goes up by one (however many commands came in the step),
// the level is marked as ascended on (it offers no second ascension) and the game is saved.
#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;
class StaticDatabase;

class PlayerAscensionSystem final : public PlayerInputSystem {
  public:
    PlayerAscensionSystem(Contexts& contexts, Services& services, StaticDatabase* db);

  protected:
    bool Filter(InputEntity& entity) override { return entity.hasInputAscension(); }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    [[maybe_unused]] StaticDatabase* db_;
};

}  // namespace vh
