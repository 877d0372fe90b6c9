/*
 * Converts between world units and target pixels for an orthographic camera, and fits a screen's
 * safe-area override to the screen. The pixel scale comes from viewport height and orthographic
 * size; view() turns it into the matrix that worldToScreen applies, and the Vec3 screenToWorld
 * undoes the same arithmetic by hand, so the two must change together.
 */
#include "engine/camera.h"

#include <algorithm>

#include "platform/log.h"

namespace vh {

PixelRect Screen::safeArea() const {
    if (!safeOverride_) return {0, 0, width_, height_};
    const int x0 = std::clamp(safeOverride_->x, 0, width_);
    const int y0 = std::clamp(safeOverride_->y, 0, height_);
    // Clamping the far edge from x0 up keeps the width at or above 0: on a 540 wide screen, x 600
    // with w 50 gives x0 = x1 = 540, an empty area.
    const int x1 = std::clamp(safeOverride_->x + safeOverride_->w, x0, width_);
    const int y1 = std::clamp(safeOverride_->y + safeOverride_->h, y0, height_);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Camera::setOrthographicSize(float size) {
    // Written as a negated test so that NaN is refused too.
    if (!(size > 0)) {
        Log::errorF("camera orthographic size {0} refused", size);
        return;
    }
    orthographicSize_ = size;
}

void Camera::setViewport(ViewportRect v) {
    if (!(v.w > 0) || !(v.h > 0)) {
        Log::errorF("camera viewport {0}x{1} refused", v.w, v.h);
        return;
    }
    viewport_ = v;
}

float Camera::aspect() const {
    const float h = viewportHeight();
    return h > 0 ? viewportWidth() / h : 1.0f;
}

float Camera::pixelsPerUnit() const {
    return viewportHeight() / (2 * orthographicSize_);
}

Affine2 Camera::view() const {
    const float ppu = pixelsPerUnit();
    const float cx = viewportX() + viewportWidth() / 2;
    const float cy = viewportY() + viewportHeight() / 2;
    // The negative y scale turns world y up into screen y down. With a 960 pixel viewport and size
    // 5 the scale is 96, so a point one unit above the camera lands 96 pixels above the viewport's
    // centre.
    return {ppu, 0, 0, -ppu, cx - position_.x * ppu, cy + position_.y * ppu};
}

Vec3 Camera::worldToScreen(Vec3 world) const {
    const Vec2 s = view().apply(world.xy());
    return {s.x, s.y, world.z - position_.z};
}

Vec3 Camera::screenToWorld(Vec3 screen) const {
    const float ppu = pixelsPerUnit();
    const float cx = viewportX() + viewportWidth() / 2;
    const float cy = viewportY() + viewportHeight() / 2;
    return {position_.x + (screen.x - cx) / ppu, position_.y - (screen.y - cy) / ppu, position_.z + screen.z};
}

WorldRect Camera::visibleRect() const {
    const float halfH = orthographicSize_;
    const float halfW = orthographicSize_ * aspect();
    return {position_.x - halfW, position_.y - halfH, position_.x + halfW, position_.y + halfH};
}

}  // namespace vh
