#pragma once
// Refills out-of-fuel ships that the player tapped, or that stand on a station with a working
// refiller. A player's request is tried once; a refiller tries again in every step until the ship
// can be paid for.
#include <vector>

#include "ecs/group.h"
#include "ecs/systems.h"
#include "model/contexts.h"

namespace vh {

class Services;

class AutoRefillSystem final : public ecs::System {
  public:
    AutoRefillSystem(Contexts& contexts, Services& services);
    void Execute() override;

  private:
    Contexts& contexts_;
    Services& services_;
    // A ship is refilled only when it is out of fuel or the player asked: with neither on the
    // map, a step has nothing to look at.
    ecs::Group& outOfFuel_;
    ecs::Group& wanted_;
    std::vector<GameEntity*> snapshot_;
};

}  // namespace vh
