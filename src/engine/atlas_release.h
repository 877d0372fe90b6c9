#pragma once
// Giving art back when memory runs short: the atlas pages that nothing in the scene draws now lose
// their pixels and the backend's copies of them, and are rasterised again when next drawn. What
// "draws" means here is what the scene's walk hands to the sorted pass, on screen or not, so art
// that scrolling brings back keeps its pages; hidden screens and pooled objects do not.
#include <unordered_set>

#include "engine/sprite_atlas.h"

namespace vh {

class Engine;

// The pages the quads of the scene's walk come from, as it stands now.
std::unordered_set<const AtlasPage*> pagesDrawn(Engine& engine);

// Gives back the pages of the engine's atlas that the scene does not draw now.
SpriteAtlas::Release releaseUndrawnArt(Engine& engine);

}  // namespace vh
