#pragma once
// Telling an OpenGL that rasterises on the processor from one on a graphics device.
#include <string_view>

namespace vh {

// Whether an OpenGL renderer's name (its GL_RENDERER string) is one of the rasterisers that run
// on the processor. A window whose OpenGL is one draws on its own surface instead, on the
// processor as well but only where the frame changed; $VARNHOLT_WINDOW_RENDERER=software or
// =accelerated chooses either way whatever the name.
bool softwareOpenGl(std::string_view renderer);

}  // namespace vh
