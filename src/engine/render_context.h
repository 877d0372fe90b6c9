#pragma once
// What a drawable component draws with: the backend, the map from world to target pixels (the map
// camera's), and the queue of the sorted pass.
#include "engine/affine.h"
#include "values/vec.h"

namespace vh {

class Backend;
class RenderQueue;

struct RenderContext {
    Backend& backend;
    // World units to target pixels.
    Affine2 view;
    // Sorted drawing: sprites and labels hand their quads in here instead of drawing at once.
    RenderQueue* queue = nullptr;

    Vec2 toScreen(Vec2 world) const { return view.apply(world); }
};

}  // namespace vh
