#pragma once
// Ships burn one step of fuel in every step they work and stop when the tank is empty. A ship
// idles, keeping its fuel, while it is blocked, serves no building, or while the energy bank
// overflows and every building it serves is full.
#include <vector>

#include "ecs/group.h"
#include "ecs/systems.h"
#include "model/contexts.h"

namespace vh {

class Services;

class FuelSystem final : public ecs::System {
  public:
    FuelSystem(Contexts& contexts, Services& services);
    void Execute() override;

    static bool works(GameEntity& ship, bool overflow);

  private:
    Services& services_;
    ecs::Group& ships_;
    std::vector<GameEntity*> snapshot_;
};

}  // namespace vh
