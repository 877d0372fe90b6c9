/*
 * Hands one matcher to both the reactive trigger and the group that Cleanup empties, by way of a
 * copy because destroying entities changes the group.
 */
#include "simulation/systems/player_input_system.h"

namespace vh {

PlayerInputSystem::PlayerInputSystem(Contexts& contexts, const ecs::Matcher& matcher)
    : ReactiveSystem(contexts.input(), matcher),
      contexts_(contexts),
      inputs_(contexts.input().GetGroup(matcher)) {}

void PlayerInputSystem::Cleanup() {
    if (inputs_.count() == 0) return;
    inputs_.GetEntities(snapshot_);
    for (InputEntity* e : snapshot_) {
        if (e->isEnabled()) e->Destroy();
    }
    snapshot_.clear();
}

}  // namespace vh
