#pragma once
// The scene "Main": the main canvas (SceneSetup), what the game's services add to it, and the
// starter that runs the main start-up and starts the screen stack from "MapState".
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "engine/touch_input.h"

namespace vh {

// Builders of the main scene's further objects (panels, hosts of the services), run in order
// after the main canvas and before the starter.
std::vector<std::function<void(Engine&)>>& mainSceneContent();

// The UIs of every screen, popup and dialog the game opens over the main canvas (the map's camera
// reads input; without it the map hears no taps).
void addScreenUIs(Engine& engine, TouchInput* input);

// The map screen's hooks into the player's notifications: set up, cancelled and scheduled by it.
void installNotificationHooks();

// The main canvas, the screens' UIs (the map's camera reads input; without it the map hears no
// taps), the further content and the starter.
void buildMainScene(Engine& engine, TouchInput* input = nullptr);

}  // namespace vh
