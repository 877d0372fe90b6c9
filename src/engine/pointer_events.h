#pragma once
// Pointer events for world objects: what the pointer does, delivered to the object whose
// collider is under it. The layers are asked in the order given and the first hit decides; the
// event goes to the PointerHandler components of the hit collider's object, or, when it has
// none, of its nearest parent that has one.
//
// Per pointer: a press (down) captures its target, which then gets that pointer's drag and up
// wherever the pointer goes and whatever is hit meanwhile. Moving more than kDragThreshold pixels
// from the press point begins a drag (begin-drag, then drag on every move); a release within the
// threshold on the same target is a click. Order at a release: up, then click or end-drag.
// A pointer that is lost (TouchInput's Cancel: focus lost, window left, app paused) and a
// captured target that went inactive get their end-drag (when dragging) and up at once, marked
// cancelled and without a click, so no drag stays counted and no later tap waits behind it.
// Wheel steps go as scroll events to what is under the mouse; nothing captures them.
// Presses and wheel steps the interface claimed (TouchInput::setClaim) never reach the world.
#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/layer_mask.h"
#include "engine/touch_input.h"
#include "values/vec.h"

namespace vh {

class PhysicsWorld;

struct PointerEventData {
    int pointerId = 0;  // touches 0 and up (the left mouse button among them), other buttons below 0
    MouseButton button = MouseButton::Left;
    Vec2 position;       // target pixels
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // since the pointer's previous event
    Vec2 worldPosition;  // position through the screen-to-world conversion
    float scrollDelta = 0;
    ObjectHandle target;
    bool cancelled = false;  // made up for a pointer that was lost or a target that went away
};

// Mix into a Component: class Foo : public Component, public PointerHandler.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEventData&) {}
    virtual void onPointerUp(const PointerEventData&) {}
    virtual void onPointerClick(const PointerEventData&) {}
    virtual void onBeginDrag(const PointerEventData&) {}
    virtual void onDrag(const PointerEventData&) {}
    virtual void onEndDrag(const PointerEventData&) {}
    virtual void onScroll(const PointerEventData&) {}
};

class PointerEvents {
  public:
    static constexpr float kDragThreshold = 10;
    using ScreenToWorld = std::function<Vec2(Vec2)>;

    // Without a conversion screen points are taken as world points (a camera's screenToWorld
    // plugs in here).
    PointerEvents(TouchInput& input, PhysicsWorld& world, const std::vector<std::string>& layers,
                  ScreenToWorld toWorld = {});
    ~PointerEvents();
    PointerEvents(const PointerEvents&) = delete;
    PointerEvents& operator=(const PointerEvents&) = delete;

    void setLayers(const std::vector<std::string>& layers);
    void setScreenToWorld(ScreenToWorld toWorld) { toWorld_ = std::move(toWorld); }

    // The object a pointer pressed and still holds; none when it holds nothing.
    ObjectHandle pressed(int pointerId) const;
    bool dragging(int pointerId) const;

  private:
    enum class Kind { Down, Up, Click, BeginDrag, Drag, EndDrag, Scroll };
    struct Press {
        int pointer;
        MouseButton button;
        ObjectHandle target;
        Vec2 pressPosition;
        Vec2 last;
        bool dragging = false;
    };

    void on(const PointerInput& p);
    // Drag bookkeeping and events for a move; false when the press is gone afterwards.
    bool move(int pointerId, Vec2 position);
    Press* find(int pointerId);
    // Takes the press out of the list and ends it without a click: end-drag when dragging, then up.
    void cancel(const Press* press, Vec2 position);
    Vec2 toWorld(Vec2 screen) const { return toWorld_ ? toWorld_(screen) : screen; }
    // The object that takes events for what is under the screen point; null when nothing.
    GameObject* targetAt(Vec2 screen);
    PointerEventData data(const Press& press, Vec2 position) const;
    static void deliver(GameObject* target, Kind kind, const PointerEventData& d, bool evenInactive);

    TouchInput& input_;
    PhysicsWorld& world_;
    int listener_ = 0;
    std::vector<LayerMask> layers_;
    ScreenToWorld toWorld_;
    std::vector<Press> presses_;
};

}  // namespace vh
