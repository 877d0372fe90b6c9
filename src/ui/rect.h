#pragma once
// Rectangles of the interface. Every widget carries a RectTransform that places it inside its
// parent's rectangle: the anchors pick a point or a stretch of the parent (fractions, 0,0 its
// bottom-left, 1,1 its top-right), the pivot is the widget's own reference point (a fraction of
// its size), the anchored position moves the pivot away from the anchor point, and the size delta
// is what the widget adds to the anchors' stretch. Units are those of the canvas (pixels of the
// 1080 x 1920 reference layout), y up, as everywhere in the scene.
//
// The rectangle is worked out from the parents whenever it is asked for, so a query after a
// change is always right; the setters also write the object's local position at once (and the
// children's, when the size changed), so drawing and hit tests see the change in the same frame.
#include <array>
#include <optional>

#include "engine/game_object.h"
#include "values/vec.h"

namespace vh {

// Bottom-left corner and size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

class RectTransform : public Component, public component_kind::Carries<component_kind::kRectTransform> {
  public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 v);
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchoredPosition(Vec2 v);
    void setAnchoredX(float x) { setAnchoredPosition({x, anchoredPosition_.y}); }
    void setAnchoredY(float y) { setAnchoredPosition({anchoredPosition_.x, y}); }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 v);

    // Distances of the rectangle's corners from the anchors' corners: bottom-left from
    // anchorMin's point, top-right from anchorMax's point. Setting one keeps the other corner.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // Stretches over the whole parent with the given insets (left, bottom, right, top).
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Anchors and pivot at one point of the parent (fractions), at that size.
    void place(Vec2 anchor, Vec2 size, Vec2 position = {0, 0});

    // Width and height.
    Vec2 size() const;
    float width() const { return size().x; }
    float height() const { return size().y; }
    // The rectangle in the object's own local units, relative to the pivot.
    UiRect rect() const;
    // The world corners: bottom-left, top-left, top-right, bottom-right (scale and rotation of
    // the chain included).
    std::array<Vec2, 4> worldCorners() const;
    // True when the world point lies inside the rectangle as placed now.
    bool containsWorld(Vec2 world) const;
    // The rectangle's bounds in world units.
    UiRect worldBounds() const;

    // The RectTransform of the nearest parent that has one; null at the top of a canvas.
    RectTransform* parentRect() const;

    // Writes the object's local position from the parent's rectangle, then (recursive) the
    // children's. The canvas runs it over its whole tree in its layout pass.
    void applyPlacement(bool recursive);

    // A rectangle at the top of a tree has no parent rectangle; its owner (the canvas) sets the
    // size it stands for. Others take theirs from the parent.
    void setRootSize(Vec2 size);

  private:
    // The parent's rectangle in the parent's local units; none at the top.
    std::optional<UiRect> parentLocalRect() const;
    Vec2 sizeIn(const UiRect& parent) const;
    UiRect rectOfSize(Vec2 size) const;
    void placeSelf();
    void placeSelfIn(const UiRect& parent);
    void placeChildren();
    void placeChildrenIn(const UiRect& own);
    void changedSize();
    // Sets what the size is made of, and counts a change when it is one.
    void setSizeInputs(Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta);

    // The size as last worked out, valid while no rectangle's size inputs changed anywhere and the
    // scene's hierarchy stands as it stood (it depends on every rectangle up the chain).
    mutable Vec2 size_;
    mutable uint64_t sizeChanges_ = 0;
    mutable uint64_t sizeHierarchy_ = 0;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_;
    Vec2 sizeDelta_{100, 100};
};

// The RectTransform of an object, added when it has none.
RectTransform& rectOf(GameObject& object);

}  // namespace vh
