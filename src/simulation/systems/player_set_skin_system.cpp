/*
 * Writes each command's skin to the economic context in batch order, so the last one processed
 * stays.
 */
#include "simulation/systems/player_set_skin_system.h"

namespace vh {

PlayerSetSkinSystem::PlayerSetSkinSystem(Contexts& contexts)
    : PlayerInputSystem(contexts, InputMatcher::InputSetSkin()) {}

void PlayerSetSkinSystem::Execute(std::vector<InputEntity*>& entities) {
    for (InputEntity* command : entities) economicContext().ReplaceCurrentSkin(command->inputSetSkin().type);
}

}  // namespace vh
