#pragma once
// A sprite on a scene object: the image (a region of an atlas page), its pivot as a fraction of
// the image (0,0 bottom-left, 1,1 top-right), its size in world units, a colour that multiplies
// the art (alpha included), and its sorting layer and order. Disabling the component hides it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/backend.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/sorting.h"

namespace vh {

struct Sprite;
class SpriteAtlas;

class SpriteRenderer : public Drawable, public SortingSettings {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(const Sprite* sprite, Vec2 size = {1, 1}) : sprite_(sprite), size_(size) {}

    const Sprite* sprite() const { return sprite_; }
    // Null shows nothing.
    void setSprite(const Sprite* sprite) {
        sprite_ = sprite;
        ahead_.reset();
    }
    // Art the atlas rasterises on a worker thread from now on, taken at the first draw: large art
    // made while other work goes on (a level's backdrop, while offline time is replayed). Until
    // then sprite() is null.
    void setSpriteAhead(SpriteAtlas& atlas, std::string name, int width, int height);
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
    struct Ahead {
        SpriteAtlas* atlas;
        std::string name;
        int width, height;
    };
    const Sprite* sprite_ = nullptr;
    std::unique_ptr<Ahead> ahead_;
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 size_{1, 1};
    Color color_;
};

}  // namespace vh
