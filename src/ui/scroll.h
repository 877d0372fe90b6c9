#pragma once
// Scroll views: a viewport that clips (RectMask) and a content rectangle inside it that the player
// moves. A drag carries the content with the pointer one to one; on release it glides on with the
// speed of the last frames and slows down exponentially; content pulled past an edge follows the
// pointer only part of the way and springs back once let go. Wheel steps move a fixed distance and
// never leave the content's bounds.
//
// Geometry is worked out in the viewport's own units: the content is expected to be a child of
// the viewport (the usual set-up), so a move of the content's anchored position by d moves it by d
// in the viewport.
//
// The normalised position runs from 0 to 1 along each axis: horizontally 0 shows the content's
// left edge, vertically 1 shows its top edge and 0 its bottom edge. Content that fits inside the
// viewport along an axis has nothing to scroll: it reports 1 when it rests away from the
// viewport's low edge (a short column pinned to the top) and 0 otherwise, and setting a position
// there changes nothing.
//
//     ScrollView* view = buildVerticalScrollView(*scene.create("List", panel));
//     view->addValueChangedListener([](Vec2 p) { remember(p.y); });
//     view->tweenVerticalTo(tweens, 1, 0.2);  // back to the top
//     view->snapTo(*row);                     // bring a row into sight
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/tween.h"
#include "ui/events.h"
#include "ui/graphic.h"
#include "ui/rect.h"
#include "values/vec.h"

namespace vh {

class ScrollView : public Component, public UiPointerHandler {
  public:
    enum class MovementType {
        Unrestricted,  // the content goes wherever it is pushed
        Elastic,       // it may be pulled past an edge and springs back
        Clamped,       // it never leaves its bounds
    };
    // Where snapTo puts the child in the viewport.
    enum class SnapAlign { Center, Start };

    static constexpr float kDefaultDecelerationRate = 0.135f;  // speed kept after one second
    static constexpr float kDefaultElasticity = 0.1f;          // seconds of the spring back
    static constexpr float kDefaultWheelStep = 100;            // canvas units per wheel step
    // Below this speed (canvas units per second) a gliding content stops.
    static constexpr float kStopSpeed = 1;

    // --- parts
    // Null means the view's own rectangle is the viewport.
    RectTransform* viewport() const { return viewport_.get(); }
    void setViewport(RectTransform* viewport) { viewport_ = viewport; }
    RectTransform* content() const { return content_.get(); }
    void setContent(RectTransform* content);

    // --- settings
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void setVertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movementType_; }
    void setMovementType(MovementType type) { movementType_ = type; }
    float elasticity() const { return elasticity_; }
    void setElasticity(float seconds) { elasticity_ = seconds > 0.001f ? seconds : 0.001f; }
    bool inertia() const { return inertia_; }
    void setInertia(bool on) { inertia_ = on; }
    float decelerationRate() const { return decelerationRate_; }
    // In [0, 1]; 0 stops at once on release.
    void setDecelerationRate(float rate);
    float wheelStep() const { return wheelStep_; }
    void setWheelStep(float canvasUnits) { wheelStep_ = canvasUnits; }

    // --- state
    // Canvas units per second, in the viewport's units.
    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {0, 0}; }
    bool dragging() const { return dragging_; }

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const { return normalizedAlong(0); }
    void setHorizontalNormalizedPosition(float position) { setNormalizedAlong(0, position); }
    float verticalNormalizedPosition() const { return normalizedAlong(1); }
    void setVerticalNormalizedPosition(float position) { setNormalizedAlong(1, position); }

    // The content's local y, as a save keeps it; setting it moves the content (and so the
    // normalised position) at once, and the layout pass keeps it.
    float contentLocalY() const;
    void setContentLocalY(float y);

    // Called with the normalised position every time the content moved (at most once per move,
    // and once per frame for moves made from outside, such as a rectangle set directly).
    int addValueChangedListener(std::function<void(Vec2)> listener);
    void removeValueChangedListener(int id);

    // Tweens the normalised position (ease-out quad unless set otherwise). The tween is bound to
    // the view and gives way to the player: once a drag or a wheel step moves the content, it
    // writes no more.
    TweenRef tweenNormalizedTo(Tweens& tweens, Vec2 position, double seconds);
    TweenRef tweenVerticalTo(Tweens& tweens, float position, double seconds);

    // Moves the content so that the child (anywhere below the content) is in the viewport:
    // centred, or at the top (vertical) and left (horizontal) edge; never past the content's
    // bounds. Runs the layout pass first, so rows added this frame are measured where they end up.
    void snapTo(const GameObject& child, SnapAlign align = SnapAlign::Center);

    // --- the movement itself, as the pointer events drive it (canvas units, y up)
    void beginDrag(Vec2 canvasPoint);
    void dragTo(Vec2 canvasPoint);
    void endDrag();
    // Wheel steps, positive away from the user (towards the top, or the left of a row).
    void scrollSteps(float steps);
    // One frame of gliding, springing back and measuring the drag's speed; the view runs it in
    // its late update.
    void step(float dt);

    // --- UiPointerHandler
    void onBeginDrag(const UiPointerEventData& e) override;
    void onDrag(const UiPointerEventData& e) override;
    void onEndDrag(const UiPointerEventData& e) override;
    void onScroll(const UiPointerEventData& e) override;
    bool handlesDrag() const override { return true; }
    bool handlesScroll() const override { return true; }

  protected:
    void onLateUpdate(float dt) override;
    void onDisable() override;

  private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return {max.x - min.x, max.y - min.y}; }
    };

    RectTransform* viewRect() const;
    // In the viewport's local units.
    Bounds viewBounds() const;
    Bounds contentBounds() const;
    Bounds boundsInView(const RectTransform& rect) const;
    Vec2 toView(Vec2 canvasPoint) const;
    // What moving the content by delta would still need to keep it over the viewport (zero when
    // nothing restricts the movement or it is fine).
    Vec2 offsetFor(Vec2 delta) const;
    float normalizedAlong(int axis) const;
    void setNormalizedAlong(int axis, float position);
    bool axisOn(int axis) const { return axis == 0 ? horizontal_ : vertical_; }
    void moveContent(Vec2 anchoredPosition);
    // Calls the listeners when the content stands elsewhere than at the last call.
    void notifyIfMoved();
    // The player moved the content: running tweens of the position stop writing.
    void takenOver() { ++userMoves_; }

    struct Listener {
        int id;
        std::function<void(Vec2)> fn;
    };

    Handle<RectTransform> viewport_;
    Handle<RectTransform> content_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = kDefaultElasticity;
    bool inertia_ = true;
    float decelerationRate_ = kDefaultDecelerationRate;
    float wheelStep_ = kDefaultWheelStep;

    Vec2 velocity_;
    bool dragging_ = false;
    int dragPointer_ = 0;
    Vec2 dragStartPointer_;  // viewport units
    Vec2 dragStartContent_;  // anchored position
    Vec2 previousPosition_;  // anchored position at the last step
    Vec2 notifiedPosition_;
    uint64_t userMoves_ = 0;
    std::vector<Listener> listeners_;
    int nextListener_ = 1;
};

// Takes pointers on the viewport where no row is (so the gaps between rows drag and take wheel
// steps too) and draws nothing.
class ScrollHitArea : public Graphic {
  public:
    void draw(RenderContext&) override {}
};

namespace scroll_names {
inline constexpr std::string_view kViewport = "Viewport";
inline constexpr std::string_view kContent = "Content";
}  // namespace scroll_names

// Builds a vertical scroll view on root (a Templates builder): root stretched over its parent,
// a stretched "Viewport" child with a RectMask and a hit area, and a "Content" rectangle in it,
// anchored to the viewport's top edge over its full width, pivoted at its top, no rows yet. The
// content is a column (rows keep their heights and take its width) with a size fitter, so it grows
// with its rows at each layout pass. Returns the view.
ScrollView* buildVerticalScrollView(GameObject& root);

// A new scroll view under parent with the template's name, rectangles, mask, hit area and
// settings, the content's layout group and size fitter, and an empty content at the template's
// content place. Other children of the template are not copied. Null (with an error line) when
// the template lacks its content.
ScrollView* cloneScrollView(const ScrollView& scrollTemplate, GameObject* parent);

}  // namespace vh
