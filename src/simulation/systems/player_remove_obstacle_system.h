#pragma once
// Obstacle removal by engineer, advertisement, tool or the remove-all item. The clean-up also ends
// the step's engineer walk events, after the listeners have heard them.
#include <vector>

#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;

class PlayerRemoveObstacleSystem final : public PlayerInputSystem {
  public:
    PlayerRemoveObstacleSystem(Contexts& contexts, Services& services);
    void Cleanup() override;

    // The seconds an engineer works on an obstacle, or -1 when no engineer can be sent now: none
    // is free, there is no engineers building or the design has no engineers row.
    static int engineerSeconds(GameContext& game);

  protected:
    bool Filter(InputEntity& entity) override {
        return entity.isEnabled() && entity.hasInputRemoveObstacle() && entity.isApplyReward();
    }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    ecs::Group* engineerEvents_ = nullptr;
};

// Destroys every entity with an EngineerSentEvent. The group is looked up on the first call and
// kept in events.
void destroyEngineerSentEvents(GameContext& game, ecs::Group*& events);

}  // namespace vh
