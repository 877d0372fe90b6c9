#pragma once
// The energy chain of one step: ore converters' output is carried by the offices into the bank,
// what they cannot carry waits in each converter's own store up to its warehouse, the rest is
// lost (shown as overflow once the bank is full); the train standing at the station loads from
// the bank. Also publishes the offices' statistics and both banks' rates.
#include <vector>

#include "ecs/group.h"
#include "ecs/systems.h"
#include "model/contexts.h"
#include "simulation/change_watch.h"

namespace vh {

class Services;
class StaticDatabase;

class FactoryProductionSystem final : public ecs::System {
  public:
    FactoryProductionSystem(Contexts& contexts, Services& services, StaticDatabase* db);
    void Execute() override;

  private:
    Contexts& contexts_;
    [[maybe_unused]] Services& services_;
    [[maybe_unused]] StaticDatabase* db_;
    ecs::Group& converters_;
    // Everything the chain reads; while none of it changes, a step would store and publish
    // exactly what the last one did.
    ChangeWatch inputs_;
    std::vector<GameEntity*> snapshot_;
};

}  // namespace vh
