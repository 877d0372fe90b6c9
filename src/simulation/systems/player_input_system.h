#pragma once
// The base of every player command system: a reactive system over the Input context whose trigger
// is the command's matcher. The clean-up of a step destroys every command entity that matches,
// applied or not, so a command lives exactly one step; one that does not match yet (still waiting
// for a rewarded advertisement) survives.
#include <vector>

#include "ecs/group.h"
#include "ecs/matcher.h"
#include "ecs/reactive_system.h"
#include "model/contexts.h"

namespace vh {

class EntityService;

class PlayerInputSystem : public ecs::ReactiveSystem<InputEntity> {
  public:
    PlayerInputSystem(Contexts& contexts, const ecs::Matcher& matcher);
    using ecs::ReactiveSystem<InputEntity>::Execute;

    void Cleanup() override;

  protected:
    GameContext& gameContext() { return contexts_.game(); }
    OtherContext& otherContext() { return contexts_.other(); }
    EconomicContext& economicContext() { return contexts_.economic(); }
    InputContext& inputContext() { return contexts_.input(); }

    Contexts& contexts_;
    ecs::Group& inputs_;

  private:
    std::vector<InputEntity*> snapshot_;
};

}  // namespace vh
