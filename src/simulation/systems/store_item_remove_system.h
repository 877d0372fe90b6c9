#pragma once
// Ends timed store items: when an item's timer runs out its Store entity goes, and with it the
// item's effects (the sync that every expired timer requests recomputes the store modifiers).
#include "ecs/reactive_system.h"
#include "model/contexts.h"

namespace vh {

class StoreItemRemoveSystem final : public ecs::ReactiveSystem<OtherEntity> {
  public:
    explicit StoreItemRemoveSystem(Contexts& contexts);
    using ecs::ReactiveSystem<OtherEntity>::Execute;

  protected:
    bool Filter(OtherEntity& entity) override { return entity.isEnabled() && entity.hasStore(); }
    void Execute(std::vector<OtherEntity*>& entities) override;
};

}  // namespace vh
