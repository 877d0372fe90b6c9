#pragma once
// The per-step economy: recomputing the rates when asked, and adding one step of income.
#include <vector>

#include "ecs/reactive_system.h"
#include "ecs/systems.h"
#include "model/contexts.h"

namespace vh {

class Services;

// Recomputes the statistics once in every step in which a sync was requested.
class SyncStatsSystem final : public ecs::ReactiveSystem<GameEntity> {
  public:
    SyncStatsSystem(Contexts& contexts, Services& services);
    using ecs::ReactiveSystem<GameEntity>::Execute;

  protected:
    bool Filter(GameEntity& entity) override { return entity.isNeedSyncStats(); }
    void Execute(std::vector<GameEntity*>& entities) override;

  private:
    Services& services_;
};

class CalculateBalanceSystem final : public ecs::System {
  public:
    CalculateBalanceSystem(Contexts& contexts, Services& services);
    void Execute() override;

  private:
    Contexts& contexts_;
    Services& services_;
};

}  // namespace vh
