#pragma once
// Research purchases: the research's currency pays its cost, then the research is applied and
// unlocks its buildings.
#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;
class StaticDatabase;

class PlayerBuyResearchSystem final : public PlayerInputSystem {
  public:
    PlayerBuyResearchSystem(Contexts& contexts, Services& services, StaticDatabase* db);

  protected:
    bool Filter(InputEntity& entity) override { return entity.hasInputBuyResearch(); }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    [[maybe_unused]] StaticDatabase* db_;
};

}  // namespace vh
