#pragma once
// What a drawable component draws with: the backend and the map from world to target pixels.
#include "engine/affine.h"
#include "values/vec.h"

namespace vh {

class Backend;

struct RenderContext {
    Backend& backend;
    // World units to target pixels. The default puts the world origin at the centre of the target,
    // one unit per pixel, y up.
    Affine2 view;

    Vec2 toScreen(Vec2 world) const { return view.apply(world); }
};

}  // namespace vh
