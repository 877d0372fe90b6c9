#pragma once
// What stands on a map cell, read through the position index.
#include "model/contexts.h"
#include "values/point.h"

namespace vh {

// The cell entity at p, opened or not (the one a station was laid out or bought with), never a
// weed; nullptr when p is no cell of the map.
GameEntity* cellAt(GameContext& game, Point p);
// The building that covers p, through the link its cell holds; nullptr when none does.
GameEntity* buildingAt(GameContext& game, Point p);

}  // namespace vh
