#pragma once
// Orthographic cameras. Screen coordinates are target pixels from the top-left corner with y
// down, as SDL reports the pointer; the viewport is a rectangle of the screen in fractions of its
// size, in the same orientation. World y points up.
//
// Depth: worldToScreen gives z as the distance in front of the camera (world z minus camera z),
// and screenToWorld takes it back, so "the screen point of a target, 35 deeper, back to world"
// reads as it is said. An orthographic projection ignores depth otherwise.
#include "engine/affine.h"
#include "engine/screen.h"
#include "values/vec.h"

namespace vh {

struct ViewportRect {
    float x = 0, y = 0, w = 1, h = 1;
};

struct WorldRect {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool overlaps(const WorldRect& o) const {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
    bool contains(Vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
};

class Camera {
  public:
    explicit Camera(const Screen& screen) : screen_(&screen) {}

    Vec3 position() const { return position_; }
    void setPosition(Vec3 p) { position_ = p; }
    // Half the viewport's height in world units. Sizes at or below zero are refused with an
    // error line: they would divide by zero in every conversion.
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float size);
    ViewportRect viewport() const { return viewport_; }
    void setViewport(ViewportRect v);

    const Screen& screen() const { return *screen_; }
    // Viewport width over height, in pixels.
    float aspect() const;
    // Target pixels per world unit.
    float pixelsPerUnit() const;
    // The viewport on the screen, in pixels.
    float viewportX() const { return viewport_.x * screen_->width(); }
    float viewportY() const { return viewport_.y * screen_->height(); }
    float viewportWidth() const { return viewport_.w * screen_->width(); }
    float viewportHeight() const { return viewport_.h * screen_->height(); }

    Vec3 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec3 screen) const;
    Vec2 worldToScreen(Vec2 world) const { return view().apply(world); }
    Vec2 screenToWorld(Vec2 screen) const { return view().inverse().apply(screen); }
    // World units to target pixels.
    Affine2 view() const;
    // What the viewport shows, in world units.
    WorldRect visibleRect() const;

  private:
    const Screen* screen_;
    Vec3 position_;
    float orthographicSize_ = 5;
    ViewportRect viewport_;
};

}  // namespace vh
