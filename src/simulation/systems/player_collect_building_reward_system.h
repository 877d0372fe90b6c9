#pragma once
// Collecting an ore converter's own store: the stored energy becomes money one to one.
#include <unordered_set>

#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;
class StaticDatabase;

class PlayerCollectBuildingRewardSystem final : public PlayerInputSystem {
  public:
    PlayerCollectBuildingRewardSystem(Contexts& contexts, Services& services, StaticDatabase* db);

  protected:
    bool Filter(InputEntity& entity) override { return entity.hasInputCollectBuildingReward(); }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    [[maybe_unused]] StaticDatabase* db_;
    // The buildings already collected in the current pass (a converter named by two of its
    // cells pays once).
    std::unordered_set<const GameEntity*> collected_;
};

}  // namespace vh
