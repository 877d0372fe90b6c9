#pragma once
// The scene "Main": the main canvas (SceneSetup), what the game's services add to it, and the
// starter that runs the main start-up and starts the screen stack from "MapState".
#include <functional>
#include <vector>

#include "engine/engine.h"

namespace vh {

// Builders of the main scene's further objects (panels, hosts of the services), run in order
// after the main canvas and before the starter.
std::vector<std::function<void(Engine&)>>& mainSceneContent();

void buildMainScene(Engine& engine);

// Until the map screen is registered, a state of that name stands in for it, so the stack has
// its first screen: it opens the save on entry, saves it when the app pauses, and uncovers the
// screen.
void registerMapStateStandIn();

}  // namespace vh
