#pragma once
// The ordered systems list under the game's own name: the base of the level's system list and of
// the event features.
#include "ecs/systems.h"

namespace vh {

class Feature : public ecs::Systems {
  public:
    Feature() = default;
    // The name is for readers of the code only; it is not kept.
    explicit Feature(std::string_view name) : ecs::Systems(name) {}
};

}  // namespace vh
