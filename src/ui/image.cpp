/*
 * Draws a sprite, or a plain coloured rectangle when there is no art, as quads submitted to the
 * render queue. An image stores only the sprite's name and size; rasterFor loads the atlas raster
 * for the canvas scale and look, and keeps it until one of these changes. draw then emits one quad
 * for simple and filled images or up to nine for sliced ones, all sharing tint, sort key and clip.
 * The ui_draw helpers supply the clip, the white page for artless images and the look conversions.
 */
#include "ui/image.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render_context.h"
#include "engine/render_queue.h"

namespace vh {

Image::Image(SpriteAtlas& atlas) : atlas_(&atlas) {}

Image::Image(SpriteAtlas& atlas, std::string_view sprite, int width, int height) : atlas_(&atlas) {
    setSprite(sprite, width, height);
}

void Image::setSprite(std::string_view name, int width, int height) {
    if (name == name_ && width == width_ && height == height_) return;
    name_ = std::string(name);
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    // Forgets the cached raster, since rasterFor compares only pixel size and look and would
    // otherwise go on returning the old sprite's art.
    drawn_ = nullptr;
}

void Image::setSprite(const Sprite* sprite) {
    if (!sprite) {
        clearSprite();
        return;
    }
    // Only the name and size are taken, not the pointer; the raster to draw is loaded later, at
    // the canvas's scale.
    setSprite(sprite->name, sprite->width, sprite->height);
}

void Image::clearSprite() {
    name_.clear();
    width_ = height_ = 0;
    drawn_ = nullptr;
}

Vec2 Image::spriteSize() const {
    return {static_cast<float>(width_), static_cast<float>(height_)};
}

const Sprite* Image::sprite() {
    if (!hasSprite()) return nullptr;
    return &atlas_->load(name_, width_, height_);
}

void Image::setBorders(SliceBorders b) {
    borders_ = {std::max(0.0f, b.left), std::max(0.0f, b.bottom), std::max(0.0f, b.right),
                std::max(0.0f, b.top)};
}

void Image::setFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

// Adds the missing size to sizeDelta instead of setting it outright, because stretched anchors
// contribute to the size too. With a sizeDelta of -100, a width of 200 and art 64 wide, the new
// delta is -100 + 64 - 200 = -236, which takes the width to 64.
void Image::setNativeSize() {
    if (!hasSprite()) return;
    RectTransform& rt = rectTransform();
    // Whatever the anchors stretch, the rectangle ends up the art's size.
    rt.setSizeDelta(rt.sizeDelta() + spriteSize() - rt.size());
}

const Sprite* Image::rasterFor(float scale) {
    if (!hasSprite()) return nullptr;
    const int w = pixels(width_, scale);
    const int h = pixels(height_, scale);
    // The common case in a steady frame: same pixel size and look, so the atlas is not asked
    // again.
    if (drawn_ && w == drawnW_ && h == drawnH_ && look_ == drawnLook_) return drawn_;
    drawn_ = &atlas_->load(name_, w, h, ui_draw::variantOf(look_));
    drawnW_ = w;
    drawnH_ = h;
    drawnLook_ = look_;
    return drawn_;
}

void Image::prewarm() {
    // Without a canvas there is no scale to load for, so nothing happens; draw would then load at
    // scale 1.
    if (const Canvas* c = canvas()) rasterFor(c->scaleFactor());
}

void prewarmImages(GameObject& root) {
    for (Image* image : root.getComponents<Image>()) image->prewarm();
    for (GameObject* child : root.children()) prewarmImages(*child);
}

void Image::prefetch() {
    const Canvas* c = canvas();
    if (c == nullptr || !hasSprite()) return;
    // Asks for the same pixel size as rasterFor does, but passes no look variant and leaves the
    // cached raster alone.
    atlas_->prefetch(name_, pixels(width_, c->scaleFactor()), pixels(height_, c->scaleFactor()));
}

void prefetchImages(GameObject& root) {
    for (Image* image : root.getComponents<Image>()) image->prefetch();
    for (GameObject* child : root.children()) prefetchImages(*child);
}

void Image::draw(RenderContext& context) {
    if (!context.queue) return;
    const Color color = drawColor();
    if (color.a == 0) return;
    const UiRect r = rectTransform().rect();
    // Written as negated comparisons so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(r.width > 0) || !(r.height > 0)) return;
    const Canvas* c = canvas();
    const float scale = c ? c->scaleFactor() : 1.0f;
    const Sprite* raster = rasterFor(scale);
    // A raster without a page counts as no art, and the white page is drawn in its place.
    const bool art = raster && raster->page;

    const AtlasPage& page = art ? *raster->page : ui_draw::whitePage();
    const PixelRect src = art ? raster->rect : ui_draw::whiteSource();
    // Art already carries the look in its atlas variant, so applying it to the tint as well would
    // count it twice. The white page has no variants and needs it here.
    const Color tint = art ? color : ui_draw::lookColor(color, look_);
    const SortKey key = sortKey(*context.queue);
    const std::optional<ClipRect> clip = c ? ui_draw::clipOf(gameObject(), c->camera()) : std::nullopt;
    const Affine2 world = gameObject().worldMatrix();
    RenderQueue& queue = *context.queue;
    auto quad = [&](Vec2 lo, Vec2 hi, PixelRect from) {
        if (!(hi.x > lo.x) || !(hi.y > lo.y) || from.w <= 0 || from.h <= 0) return;
        queue.submit(*this, page, from, world, lo, hi, tint, key, clip);
    };

    if (type_ == ImageType::Filled) {
        if (fillAmount_ <= 0) return;
        PixelRect from = src;
        // Rectangle and source are cut by the same fraction, so the art is uncovered from the left
        // rather than squeezed. At 0.25, a rectangle 200 wide with an 80 pixel source draws 50
        // units from 20 pixels. At least one source pixel is kept, as quad drops an empty source.
        if (art) from.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.w) * fillAmount_)));
        quad(r.min(), {r.x + r.width * fillAmount_, r.y + r.height}, from);
        return;
    }
    // Without art there are no rims to keep, so a sliced image is one plain quad too.
    if (type_ == ImageType::Simple || !art) {
        quad(r.min(), r.max(), src);
        return;
    }

    // Sliced. Rims wider than the rectangle shrink together, so the corners still meet.
    float left = borders_.left, right = borders_.right, bottom = borders_.bottom, top = borders_.top;
    // Rims of 30 and 50 in a rectangle 40 wide give k = 0.5, so they become 15 and 25 and leave no
    // middle.
    if (left + right > r.width) {
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height) {
        const float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    // The rims in raster pixels: the raster is the art at the target's density.
    const float sx = static_cast<float>(src.w) / static_cast<float>(width_);
    // Borders are in the sprite's own units: with width_ 100 and a raster 150 wide, a left border
    // of 10 covers 15 raster pixels.
    const float sy = static_cast<float>(src.h) / static_cast<float>(height_);
    auto px = [](float v, float s, int limit) {
        return std::clamp(static_cast<int>(std::lround(v * s)), 0, limit);
    };
    // The source rims come from the unshrunk borders, so a shrunken rim still shows its whole
    // corner, scaled down. Right and bottom are limited to what left and top leave over, which
    // keeps the middle's source from going negative.
    const int srcL = px(borders_.left, sx, src.w);
    const int srcR = px(borders_.right, sx, src.w - srcL);
    const int srcT = px(borders_.top, sy, src.h);
    const int srcB = px(borders_.bottom, sy, src.h - srcT);

    float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    // The edges between the pieces on whole target pixels, so that two pieces share each pixel
    // boundary between them exactly: no pixel column or row between them is left to either.
    if (c && world.b == 0 && world.c == 0) {
        // Reached only when the matrix has no rotation or shear, so an x edge depends on x alone
        // and can be rounded by itself. Each edge goes to screen pixels, is rounded, and comes
        // back to local units.
        const Camera& camera = c->camera();
        const Affine2 back = world.inverse();
        // Only the two inner edges move; the outer ones stay on the rectangle.
        for (int i = 1; i < 3; ++i) {
            Vec2 sx = camera.worldToScreen(world.apply({xs[i], r.y}));
            sx.x = std::round(sx.x);
            xs[i] = back.apply(camera.screenToWorld(sx)).x;
            Vec2 sy = camera.worldToScreen(world.apply({r.x, ys[i]}));
            sy.y = std::round(sy.y);
            ys[i] = back.apply(camera.screenToWorld(sy)).y;
        }
    }
    const int us[4] = {src.x, src.x + srcL, src.x + src.w - srcR, src.x + src.w};
    // Rows of the raster run downwards: the bottom rim is its last rows.
    const int vs[4] = {src.y + src.h, src.y + src.h - srcB, src.y + srcT, src.y};
    // Row 0 is the bottom one, while vs runs from high to low. With src.y 0, a height of 60, a
    // bottom rim of 12 and a top rim of 9, vs is 60, 48, 9, 0, so row 0 reads 12 rows starting at
    // 48.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Skips pieces without area, such as those of a zero border or a middle used up by the
            // rims.
            if (!(xs[col + 1] > xs[col]) || !(ys[row + 1] > ys[row])) continue;
            quad({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]},
                 {us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]});
        }
    }
}

namespace ui_draw {

// Intersects the screen rectangles of the enabled masks from the nearest upwards. No value means
// unclipped, which differs from a clip of zero size.
std::optional<ClipRect> clipOf(const GameObject& object, const Camera& uiCamera) {
    std::optional<ClipRect> clip;
    constexpr uint32_t kind = component_kind::kRectMask;
    for (const GameObject* o = object.nearestWith(kind); o; o = o->aboveWith(kind)) {
        const auto* mask = o->getComponent<RectMask>();
        if (!mask || !mask->enabled()) continue;
        const UiRect b = mask->rectTransform().worldBounds();
        // World y runs up and screen y down, so the corners swap in y; the min and max below put
        // them back in order.
        const Vec2 p = uiCamera.worldToScreen(b.min()), q = uiCamera.worldToScreen(b.max());
        // Edges rounded to the nearest pixel boundary: a pixel is inside when its centre is.
        const int x0 = static_cast<int>(std::lround(std::min(p.x, q.x)));
        const int x1 = static_cast<int>(std::lround(std::max(p.x, q.x)));
        const int y0 = static_cast<int>(std::lround(std::min(p.y, q.y)));
        const int y1 = static_cast<int>(std::lround(std::max(p.y, q.y)));
        const ClipRect here{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        clip = clip ? clip->intersect(here) : here;
    }
    return clip;
}

std::optional<ClipRect> clipOf(const Graphic& graphic) {
    const Canvas* c = graphic.canvas();
    if (!c) return std::nullopt;
    return clipOf(graphic.gameObject(), c->camera());
}

const AtlasPage& whitePage() {
    // Built on first use and kept for the rest of the program, so the returned reference stays
    // valid for queued quads.
    static const std::unique_ptr<AtlasPage> page = [] {
        auto p = std::make_unique<AtlasPage>(4, 4);
        if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32)) {
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
            p->blit(s, {0, 0, 4, 4});
            SDL_FreeSurface(s);
        }
        return p;
    }();
    return *page;
}

PixelRect whiteSource() {
    // The middle of the page, away from its edges, so no filter reaches past the white.
    return {1, 1, 2, 2};
}

Color lookColor(Color color, ImageLook look) {
    switch (look) {
        case ImageLook::Greyscale: {
            // The same integer luma as the atlas's grey variants, so art and plain colour match.
            const auto luma = static_cast<uint8_t>((77 * color.r + 150 * color.g + 29 * color.b + 128) >> 8);
            // The weights add up to 256, so white stays 255 (65408 >> 8); adding 128 rounds to
            // nearest.
            return {luma, luma, luma, color.a};
        }
        case ImageLook::Darkened:
            // Integer division rounds down: a channel of 200 becomes 23000 / 255 = 90. Alpha is
            // kept, so darkening does not change transparency.
            return {static_cast<uint8_t>(color.r * 115 / 255), static_cast<uint8_t>(color.g * 115 / 255),
                    static_cast<uint8_t>(color.b * 115 / 255), color.a};
        case ImageLook::Normal:
            break;
    }
    return color;
}

SpriteVariant variantOf(ImageLook look) {
    switch (look) {
        case ImageLook::Greyscale:
            return SpriteVariant::Greyscale;
        case ImageLook::Darkened:
            return SpriteVariant::Darkened;
        case ImageLook::Normal:
            break;
    }
    return SpriteVariant::Normal;
}

}  // namespace ui_draw

}  // namespace vh
