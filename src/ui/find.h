#pragma once
// Widgets by path: "A/B/C" finds A anywhere below the root (breadth first, case ignored), then B
// anywhere below A, then C below B. Paths are how the tutorial rows and the tests name widgets
// (see names.h). A missing segment finds nothing, quietly: asking is how callers learn
// whether a window is up.
#include <string_view>

#include "engine/game_object.h"
#include "values/vec.h"

namespace vh {

class Engine;
class Scene;

// The widget at the path below root (root itself is not matched); null when a segment is
// missing or empty.
GameObject* findPath(const GameObject* root, std::string_view path);
// The widget at the path in any canvas of the scene, topmost canvas objects first in scene order;
// the first segment may name the canvas's own object. Null when no canvas has it.
GameObject* findWidget(Scene& scene, std::string_view path);

// The centre of the widget's rectangle in target pixels (y down), through its canvas's camera.
Vec2 widgetScreenCentre(Engine& engine, const GameObject& widget);

namespace synthetic {
// A mouse press and release at the centre of the widget at the path, with the frames that take
// them through the input stage, so the tap goes the way a player's would (and is stopped by
// whatever covers the widget). False, with nothing pushed, when no widget is at the path.
bool tapWidget(Engine& engine, std::string_view path);
}  // namespace synthetic

}  // namespace vh
