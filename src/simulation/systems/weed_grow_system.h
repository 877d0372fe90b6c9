#pragma once
// Young weeds grow up when their timer runs out; a grown weed has no timer. While pesticides are
// in force nothing grows.
#include "ecs/reactive_system.h"
#include "model/contexts.h"

namespace vh {

class WeedGrowSystem final : public ecs::ReactiveSystem<GameEntity> {
  public:
    explicit WeedGrowSystem(Contexts& contexts);
    using ecs::ReactiveSystem<GameEntity>::Execute;

  protected:
    bool Filter(GameEntity& entity) override {
        return entity.isEnabled() && entity.hasWeed() && !entity.isRemoved();
    }
    void Execute(std::vector<GameEntity*>& entities) override;
};

}  // namespace vh
