/*
 * Colour, sorting and hit testing common to visible widgets. Drawing and hit testing both depend
 * on ancestors: the canvas gives layer and order, canvas groups scale the alpha, and enabled masks
 * limit where a point counts.
 */
#include "ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace vh {

void Graphic::setAlpha(float alpha) {
    // NaN passes through clamp unchanged and cannot be rounded to a byte, so it becomes 0 first.
    const float a = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    color_.a = static_cast<uint8_t>(std::lround(a * 255.0f));
}

Canvas* Graphic::canvas() const {
    return gameObject().getComponentInParent<Canvas>();
}

Color Graphic::drawColor() const {
    Color c = color_;
    const float a = canvas_groups::alpha(gameObject());
    if (a < 1) c.a = static_cast<uint8_t>(std::lround(static_cast<float>(c.a) * a));
    return c;
}

SortKey Graphic::sortKey(RenderQueue& queue) const {
    const Canvas* c = canvas();
    // Outside a canvas, order 0 in the first interface layer is used.
    if (!c) return queue.keyFor(*this, sorting::kFirstUi, 0);
    return queue.keyFor(*this, c->layerIndex(), c->sortingOrder());
}

bool Graphic::insideClips(Vec2 world) const {
    constexpr uint32_t kind = component_kind::kRectMask;
    for (const GameObject* o = gameObject().nearestWith(kind); o; o = o->aboveWith(kind)) {
        // A disabled mask is skipped, but the walk continues to those above it.
        if (auto* m = o->getComponent<RectMask>();
            m && m->enabled() && !m->rectTransform().containsWorld(world)) {
            return false;
        }
    }
    return true;
}

bool Graphic::raycast(Vec2 world) const {
    if (!raycastTarget_ || !isActiveAndEnabled()) return false;
    return rectTransform().containsWorld(world) && insideClips(world);
}

}  // namespace vh
