#pragma once
// Images of the interface: a sprite (or, without one, a plain rectangle of the colour) drawn in
// the widget's rectangle. Simple stretches the art over the rectangle; Sliced keeps the corners of
// the art at their size and stretches the edges and the centre between them (panels and buttons
// of any size from one piece of art); Filled shows the part of the art from the left edge up to
// fillAmount of the width (progress bars).
//
// The art is named and sized in sprite pixels, which are canvas units: a 96 x 96 panel sprite
// covers 96 x 96 units of the 1080 x 1920 reference layout. It is rasterised at the target's
// pixel density (sprite pixels times the canvas's scale factor), so it stays sharp at every
// window size; each density is rasterised once.
//
// Also here: the clipping rectangle of an interface object (the masks above it, in target
// pixels), and a white page for plain rectangles, for every widget that draws.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sprite_atlas.h"
#include "ui/graphic.h"

namespace vh {

enum class ImageType { Simple, Sliced, Filled };

// How an image is shown: as drawn, in grey (locked and not yet researchable) or darkened (locked
// deeper, pressed). Made from the normal art once, when first shown.
enum class ImageLook { Normal, Greyscale, Darkened };

// Widths of a sliced sprite's fixed rims, in sprite pixels.
struct SliceBorders {
    float left = 0, bottom = 0, right = 0, top = 0;
    friend bool operator==(const SliceBorders&, const SliceBorders&) = default;
};

class Image : public Graphic {
  public:
    explicit Image(SpriteAtlas& atlas);
    // With the art of that name ("Sprites/ui/panel") at width x height sprite pixels.
    Image(SpriteAtlas& atlas, std::string_view sprite, int width, int height);

    // The art by its atlas name and size in sprite pixels. Missing art shows the atlas's
    // placeholder.
    void setSprite(std::string_view name, int width, int height);
    // The art of a sprite already loaded, at the size it was loaded at; null clears it.
    void setSprite(const Sprite* sprite);
    // No art: the image is a plain rectangle of its colour.
    void clearSprite();
    bool hasSprite() const { return !name_.empty(); }
    const std::string& spriteName() const { return name_; }
    // In sprite pixels; zero without art.
    Vec2 spriteSize() const;
    // The art at its own size in sprite pixels (the placeholder where it is missing); null
    // without art.
    const Sprite* sprite();

    ImageType type() const { return type_; }
    void setType(ImageType type) { type_ = type; }
    SliceBorders borders() const { return borders_; }
    // Negative widths are taken as 0.
    void setBorders(SliceBorders borders);
    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; NaN is 0.
    void setFillAmount(float amount);
    ImageLook look() const { return look_; }
    void setLook(ImageLook look) { look_ = look; }

    // Sizes the rectangle to the art's size in sprite pixels (nothing without art).
    void setNativeSize();

    void draw(RenderContext& context) override;

    // The raster the last draw used (for tests); null before one or without art.
    const Sprite* drawnSprite() const { return drawn_; }
    // Rasterises the art at its canvas's present density now rather than at the first draw
    // (nothing outside a canvas or without art).
    void prewarm();
    // Has the atlas rasterise that art on a worker thread, for a draw or prewarm later.
    void prefetch();

  private:
    const Sprite* rasterFor(float scale);
    int pixels(int size, float scale) const {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
    }

    SpriteAtlas* atlas_;
    std::string name_;
    int width_ = 0, height_ = 0;
    ImageType type_ = ImageType::Simple;
    SliceBorders borders_;
    float fillAmount_ = 1;
    ImageLook look_ = ImageLook::Normal;

    // The raster for the last density and look asked.
    const Sprite* drawn_ = nullptr;
    int drawnW_ = 0, drawnH_ = 0;
    ImageLook drawnLook_ = ImageLook::Normal;
};

// Prewarms every image under root, hidden ones too: a screen made hidden at start-up then draws
// its first frame without rasterising its art.
void prewarmImages(GameObject& root);
// Prefetches every image under root: the art of a screen that opens seconds later is rasterised
// meanwhile, off the main thread.
void prefetchImages(GameObject& root);

namespace ui_draw {

// The target-pixel rectangle that what the object draws is cut to: the intersection of every
// enabled RectMask on it and above it (empty where they do not meet); none without a mask.
std::optional<ClipRect> clipOf(const GameObject& object, const Camera& uiCamera);
// The clip of a graphic under its canvas's camera; none outside a canvas.
std::optional<ClipRect> clipOf(const Graphic& graphic);

// A small opaque white page and the part of it to draw: a plain rectangle of any colour.
const AtlasPage& whitePage();
PixelRect whiteSource();

// The colour a look gives plain colour (a rectangle without art).
Color lookColor(Color color, ImageLook look);
SpriteVariant variantOf(ImageLook look);

}  // namespace ui_draw

}  // namespace vh
