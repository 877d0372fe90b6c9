#pragma once
// Registers the templates of what stands on the map besides the buildings: the rock of an
// obstacle with its hit-point dots, the weed, and the level's train with its catalogue views.
// The art comes from tools/building_art.
namespace vh {
class Engine;
}

namespace vh::presentation {

void registerMapObjectTemplates(Engine& engine);

}  // namespace vh::presentation
