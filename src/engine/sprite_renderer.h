#pragma once
// A sprite on a scene object: the image (a region of an atlas page), its pivot as a fraction of
// the image (0,0 bottom-left, 1,1 top-right), its size in world units, a colour that multiplies
// the art (alpha included), and its sorting layer and order. Disabling the component hides it.
#include <string_view>

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/sorting.h"

namespace vh {

struct Sprite;

class SpriteRenderer : public Drawable, public SortingSettings {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(const Sprite* sprite, Vec2 size = {1, 1}) : sprite_(sprite), size_(size) {}

    const Sprite* sprite() const { return sprite_; }
    // Null shows nothing.
    void setSprite(const Sprite* sprite) { sprite_ = sprite; }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 pivot) { pivot_ = pivot; }
    Vec2 size() const { return size_; }
    void setSize(Vec2 size) { size_ = size; }
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    // Alpha in [0, 1]; the colour stays.
    void setAlpha(float alpha);

    // The world-space box around the sprite as placed now.
    WorldRect worldBounds() const;

    void draw(RenderContext& context) override;

  private:
    const Sprite* sprite_ = nullptr;
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 size_{1, 1};
    Color color_;
};

}  // namespace vh
