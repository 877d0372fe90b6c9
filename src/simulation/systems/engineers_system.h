#pragma once
// An engineer strikes the obstacle he was sent to once his working time is over, and comes back
// unless the strike destroyed it (then the destruction brought him back already).
#include "ecs/reactive_system.h"
#include "model/contexts.h"

namespace vh {

class Services;

class EngineersSystem final : public ecs::ReactiveSystem<GameEntity> {
  public:
    EngineersSystem(Contexts& contexts, Services& services);
    using ecs::ReactiveSystem<GameEntity>::Execute;

  protected:
    bool Filter(GameEntity& entity) override { return entity.isEnabled() && entity.hasObstacle(); }
    void Execute(std::vector<GameEntity*>& entities) override;

  private:
    Services& services_;
};

}  // namespace vh
