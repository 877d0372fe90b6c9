#pragma once
// What every visible widget shares: a colour (alpha included, with the canvas groups above
// multiplied in when drawn), its canvas's layer and order for the draw order, and whether it
// takes pointers (a raycast target). Hit testing asks raycast(): inside the rectangle and inside
// every clipping rectangle above it.
#include "engine/backend.h"
#include "engine/game_object.h"
#include "engine/render_queue.h"
#include "ui/canvas.h"
#include "ui/rect.h"

namespace vh {

// Clips what is drawn below it to its rectangle (scroll viewports); what lies outside is neither
// drawn nor hit.
class RectMask : public Component, public component_kind::Carries<component_kind::kRectMask> {
  public:
    RectTransform& rectTransform() const { return rectOf(gameObject()); }
};

class Graphic : public Drawable, public component_kind::Carries<component_kind::kGraphic> {
  public:
    // Lookups of a graphic test its own bit (it carries the drawable's too).
    static constexpr uint32_t kKind = component_kind::kGraphic;
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    float alpha() const { return static_cast<float>(color_.a) / 255.0f; }
    // In [0, 1]; the colour stays.
    void setAlpha(float alpha);

    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    RectTransform& rectTransform() const { return rectOf(gameObject()); }
    // The nearest canvas above (or on) the object; null outside any canvas.
    Canvas* canvas() const;

    // The colour to draw with: own colour, alpha times the canvas groups' alpha.
    Color drawColor() const;
    // The sort key of this graphic in its canvas's layer and order.
    SortKey sortKey(RenderQueue& queue) const;

    // True when a pointer at the world point (canvas units) hits this graphic: active, enabled,
    // a raycast target, inside its rectangle and inside every clipping rectangle above it.
    virtual bool raycast(Vec2 world) const;
    // True when the world point lies inside every clipping rectangle above the object.
    bool insideClips(Vec2 world) const;

  protected:
  private:
    Color color_;
    bool raycastTarget_ = true;
};

}  // namespace vh
