#include "presentation/auto_move_camera.h"

#include <algorithm>

#include "engine/engine.h"
#include "presentation/strategic_camera_control.h"
#include "ui/rect.h"

namespace vh::presentation {

namespace {

// The popup's window at a world point of the interface, through its anchored position so the
// canvas's layout pass keeps it there.
void placeAt(RectTransform& rect, Vec2 worldPoint) {
    GameObject& o = rect.gameObject();
    const Vec3 oldLocal = o.localPosition();
    const Vec3 target{worldPoint.x, worldPoint.y, o.position().z};
    const Vec3 newLocal = o.parent() ? o.parent()->inverseTransformPoint(target) : target;
    const Vec2 a = rect.anchoredPosition();
    rect.setAnchoredPosition({a.x + newLocal.x - oldLocal.x, a.y + newLocal.y - oldLocal.y});
}

}  // namespace

std::function<float()> AutoMoveCamera::goldIconBottom;
std::function<float()> AutoMoveCamera::buildButtonTop;

void AutoMoveCamera::init(RectTransform& window) {
    transform = &window;
    moving = true;
}

void AutoMoveCamera::update2(Vec3 target) {
    RectTransform* rect = transform.get();
    if (!rect) return;
    Camera& map = engine_->mapCamera();
    const Camera& ui = engine_->uiCamera();

    // The target's screen point, 35 deeper, back into the interface's world.
    Vec3 screenPoint = map.worldToScreen(target);
    screenPoint.z += 35;
    placeAt(*rect, ui.screenToWorld(screenPoint).xy());

    const std::array<Vec2, 4> corners = rect->worldCorners();
    float left = 0, right = 0, top = 0, bottom = 0;  // screen pixels, y down: top < bottom
    for (size_t i = 0; i < corners.size(); ++i) {
        world[i] = corners[i];
        const Vec2 s = ui.worldToScreen(corners[i]);
        left = i == 0 ? s.x : std::min(left, s.x);
        right = i == 0 ? s.x : std::max(right, s.x);
        top = i == 0 ? s.y : std::min(top, s.y);
        bottom = i == 0 ? s.y : std::max(bottom, s.y);
    }

    if (!moving) return;
    StrategicCameraControl::requestHighFps();
    StrategicCameraControl* control = StrategicCameraControl::instance();
    if (!control || control->camera != &map) {
        moving = false;
        return;
    }
    const float step = static_cast<float>(engine_->time().deltaTime()) * map.orthographicSize() * 2;
    const float screenWidth = static_cast<float>(map.screen().width());
    const float gold = goldIconBottom ? goldIconBottom() : 0.0f;
    const float build = buildButtonTop ? buildButtonTop() : static_cast<float>(map.screen().height());
    const Vec3 p = map.position();
    // Each move starts from where the camera stood, so a later one replaces an earlier one.
    if (left < 0) control->updatePositionAndClamp({p.x - step, p.y, p.z});
    if (right > screenWidth) control->updatePositionAndClamp({p.x + step, p.y, p.z});
    // Below the build button's top while there is room for it between the icon and the button:
    // the map goes up (the camera down); above the icon's bottom: the map goes down.
    if (bottom > build && (build - gold) > (bottom - top))
        control->updatePositionAndClamp({p.x, p.y - step, p.z});
    if (top < gold) control->updatePositionAndClamp({p.x, p.y + step, p.z});
    StrategicCameraControl::requestHighFps();
    // A move the map's edge held back moved nothing: the popup cannot get further onto the screen.
    if (map.position() == p) moving = false;
}

}  // namespace vh::presentation
