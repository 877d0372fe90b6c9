#pragma once
// Keeps a map popup next to the world point it belongs to and pans the map camera until the
// popup is wholly on screen between the top bar's gold icon and the build button. Each popup
// screen holds one: init when the popup opens arms the pan, update2 on each of the popup's
// updates places it and pans a step. The pan ends for good at the first update that moves nothing
// (also when the camera is held at the map's edge and cannot move further), until the next init.
#include <array>
#include <functional>

#include "engine/handle.h"
#include "values/vec.h"

namespace vh {
class Engine;
class RectTransform;
}  // namespace vh

namespace vh::presentation {

class AutoMoveCamera {
  public:
    // Screen heights in target pixels from the top (y down) of the bottom edge of the top bar's
    // gold icon and of the top edge of the build button; the interface installs them. Without
    // them the popup may use the whole screen's height.
    static std::function<float()> goldIconBottom;
    static std::function<float()> buildButtonTop;

    explicit AutoMoveCamera(Engine& engine) : engine_(&engine) {}

    bool moving = false;
    Handle<RectTransform> transform;  // the popup window
    std::array<Vec2, 4> world;        // its corners, reused

    void init(RectTransform& window);
    void update2(Vec3 target);

  private:
    Engine* engine_;
};

}  // namespace vh::presentation
