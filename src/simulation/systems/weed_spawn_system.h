#pragma once
// A new young weed on a random free opened cell each time the spawn timer runs out; the interval
// shrinks with the square root of the opened area. Nothing spawns while pesticides are in force.
#include <vector>

#include "ecs/reactive_system.h"
#include "model/contexts.h"

namespace vh {

class Services;

class WeedSpawnSystem final : public ecs::ReactiveSystem<GameEntity> {
  public:
    WeedSpawnSystem(Contexts& contexts, Services& services);
    using ecs::ReactiveSystem<GameEntity>::Execute;

    // Seconds to the next spawn on a map of openedCells cells.
    static int spawnIntervalSeconds(float weedSpawnHours, size_t openedCells);
    // While the pesticides item lasts, weeds neither spawn nor grow.
    static bool pesticidesInForce();

  protected:
    bool Filter(GameEntity& entity) override { return entity.isEnabled() && entity.isWeedSpawn(); }
    void Execute(std::vector<GameEntity*>& entities) override;

  private:
    Contexts& contexts_;
    Services& services_;
    std::vector<GameEntity*> cells_;
    std::vector<GameEntity*> candidates_;
};

}  // namespace vh
