/*
 * Draws an atlas sprite by submitting its page region to the render queue. Art asked for ahead is
 * kept as a name and size until the first draw turns it into a sprite. Bounds and draw both take
 * their corners from pivot and size, placed by the world matrix.
 */
#include "engine/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render_context.h"
#include "engine/render_queue.h"
#include "engine/sprite_atlas.h"

namespace vh {

void SpriteRenderer::setAlpha(float alpha) {
    color_.a = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
}

WorldRect SpriteRenderer::worldBounds() const {
    const Affine2 m = gameObject().worldMatrix();
    const Vec2 lo{-pivot_.x * size_.x, -pivot_.y * size_.y};
    const Vec2 hi = lo + size_;
    // Rotation can make any corner the outermost, so all four are transformed: a centred 2 x 2
    // sprite turned 45 degrees reaches about 1.41 each way.
    const Vec2 c[4] = {m.apply(lo), m.apply({hi.x, lo.y}), m.apply(hi), m.apply({lo.x, hi.y})};
    WorldRect r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) {
        r.minX = std::min(r.minX, p.x);
        r.minY = std::min(r.minY, p.y);
        r.maxX = std::max(r.maxX, p.x);
        r.maxY = std::max(r.maxY, p.y);
    }
    return r;
}

void SpriteRenderer::setSpriteAhead(SpriteAtlas& atlas, std::string name, int width, int height) {
    atlas.prefetch(name, width, height);
    sprite_ = nullptr;
    ahead_ = std::make_unique<Ahead>(Ahead{&atlas, std::move(name), width, height});
}

void SpriteRenderer::draw(RenderContext& context) {
    // Comes before the alpha test, so a fully transparent sprite still collects its prefetched
    // art.
    if (ahead_) {
        sprite_ = &ahead_->atlas->load(ahead_->name, ahead_->width, ahead_->height);
        ahead_.reset();
    }
    if (!sprite_ || !sprite_->page || !context.queue || color_.a == 0) return;
    const Vec2 lo{-pivot_.x * size_.x, -pivot_.y * size_.y};
    const SortKey key = context.queue->keyFor(*this, layerIndex(), sortingOrder());
    context.queue->submit(*this, *sprite_->page, sprite_->rect, gameObject().worldMatrix(), lo, lo + size_,
                          color_, key);
}

}  // namespace vh
