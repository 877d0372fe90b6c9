#pragma once
// Ships burn one step of fuel in every step they work and stop when the tank is empty. A ship
// idles, keeping its fuel, while it is blocked, serves no building, or while the energy bank
// overflows and every building it serves is full.
#include <cstdint>
#include <vector>

#include "ecs/group.h"
#include "ecs/systems.h"
#include "model/contexts.h"
#include "simulation/change_watch.h"

namespace vh {

class Services;

class FuelSystem final : public ecs::System {
  public:
    FuelSystem(Contexts& contexts, Services& services);
    void Execute() override;

  private:
    bool works(GameEntity& ship, bool overflow) const;
    // Which buildings have room left in their store, by object id: the same for every ship that
    // serves the building, so worked out once per step.
    void findRoom();

    Services& services_;
    ecs::Group& ships_;
    ecs::Group& stores_;
    // Everything a ship's burn depends on; while none of it changes, a step burns nothing.
    ChangeWatch inputs_;
    std::vector<GameEntity*> snapshot_;
    std::vector<uint8_t> room_;
};

}  // namespace vh
