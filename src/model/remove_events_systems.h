#pragma once
// The end of every step: the entities flagged `Event` (the step's event entities) are destroyed
// once the event features have delivered them. One system per context that has the flag.
#include <vector>

#include "ecs/reactive_system.h"
#include "model/game_entity.h"
#include "model/other_entity.h"

namespace vh {

class Contexts;

class RemoveEventsSystem final : public ecs::ReactiveSystem<GameEntity> {
  public:
    explicit RemoveEventsSystem(Contexts& contexts);
    using ecs::ReactiveSystem<GameEntity>::Execute;

  protected:
    // An entity whose flag was cleared before this runs is left alone.
    bool Filter(GameEntity& entity) override { return entity.isEvent(); }
    void Execute(std::vector<GameEntity*>& entities) override;
};

class RemoveEventsSystemOther final : public ecs::ReactiveSystem<OtherEntity> {
  public:
    explicit RemoveEventsSystemOther(Contexts& contexts);
    using ecs::ReactiveSystem<OtherEntity>::Execute;

  protected:
    bool Filter(OtherEntity& entity) override { return entity.isEvent(); }
    void Execute(std::vector<OtherEntity*>& entities) override;
};

}  // namespace vh
