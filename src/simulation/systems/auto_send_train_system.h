#pragma once
// While a train driver is hired the train leaves on its own whenever the cargo bank needs
// emptying and the train is at home; the sell system of the same step sends it.
#include "ecs/systems.h"
#include "model/contexts.h"

namespace vh {

class AutoSendTrainSystem final : public ecs::System {
  public:
    explicit AutoSendTrainSystem(Contexts& contexts);
    void Execute() override;

    // The cargo bank has a capacity and is full, or the main bank has run dry.
    static bool needsSelling(EconomicContext& economic);

  private:
    Contexts& contexts_;
};

}  // namespace vh
