#pragma once
// Pointer events for the interface. The interface sees every pointer before the world does: a
// press on a raycast-target graphic is claimed (TouchInput::setClaim), so the world's
// PointerEvents never hear of it, and a press where no graphic is goes on to the world.
//
// Hit testing: the active canvases, topmost first (sorting layer, then order, the later one in
// the scene first among equals; a nested canvas is tested as a canvas of its own), and inside a
// canvas the reverse of the draw order (last child first, children before their parent). Only
// Graphic::raycast hits count; inactive objects and subtrees under a canvas group that does not
// block raycasts are passed over. The first hit covers everything beneath it, even when nothing
// on it listens. The event goes to the UiPointerHandler components of the hit object or of its
// nearest parent that has one.
//
// Per pointer: a down captures its target, which then gets that pointer's up wherever the
// pointer goes and whatever opens above it meanwhile. Moving more than kDragThreshold pixels
// from the press point begins a drag; a release within the threshold is a click of the pressed
// target (a window that opened above it meanwhile does not take the click away). Drags go to the nearest
// object, from the hit upwards, whose handler takes drags (handlesDrag): a drag begun on a button inside a
// scroll view moves the scroll view, and the button gets its up (cancelled) when the drag begins and no
// click. Order at a release: up, then click or end-drag. A lost pointer (TouchInput's Cancel) and a captured
// target that went inactive, disabled or away get the end of their drag and an up marked cancelled, without a
// click. Wheel steps go to what is under the mouse, bubbling to the nearest handler that takes
// scrolls (handlesScroll). Enter and exit follow the mouse and every pressed finger.
#include <vector>

#include "engine/game_object.h"
#include "engine/touch_input.h"
#include "values/vec.h"

namespace vh {

class Canvas;
class Engine;
class Graphic;

struct UiPointerEventData {
    // Touches 0 and up (the left mouse button among them), other buttons below 0, the bare
    // mouse -1.
    int pointerId = 0;
    MouseButton button = MouseButton::Left;
    Vec2 position;          // target pixels, y down
    Vec2 canvasPosition;    // canvas units (UI camera world units), y up
    Vec2 pressPosition;     // target pixels where the press began
    Vec2 delta;             // target pixels since the pointer's previous event
    float scrollDelta = 0;  // wheel steps, positive away from the user
    // The graphic's object the pointer is over now (the raycast hit); none over nothing.
    ObjectHandle hit;
    // The object that was pressed (the receiver of down, up and click).
    ObjectHandle pressed;
    bool dragging = false;
    bool cancelled = false;  // made up for a pointer that was lost or a target that went away
};

// Mix into a Component: class Foo : public Component, public UiPointerHandler.
class UiPointerHandler {
  public:
    virtual ~UiPointerHandler() = default;
    virtual void onPointerDown(const UiPointerEventData&) {}
    virtual void onPointerUp(const UiPointerEventData&) {}
    virtual void onPointerClick(const UiPointerEventData&) {}
    virtual void onPointerEnter(const UiPointerEventData&) {}
    virtual void onPointerExit(const UiPointerEventData&) {}
    virtual void onBeginDrag(const UiPointerEventData&) {}
    virtual void onDrag(const UiPointerEventData&) {}
    virtual void onEndDrag(const UiPointerEventData&) {}
    virtual void onScroll(const UiPointerEventData&) {}

    // True for handlers that take drags (scroll views): drags bubble up to the nearest of them.
    virtual bool handlesDrag() const { return false; }
    // True for handlers that take wheel steps: scrolls bubble up to the nearest of them.
    virtual bool handlesScroll() const { return false; }
};

class UiEventSystem {
  public:
    static constexpr float kDragThreshold = 10;

    // Create it after the TouchInput and let it go before; it owns the input's claim.
    UiEventSystem(Engine& engine, TouchInput& input);
    ~UiEventSystem();
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // The topmost raycast-target graphic at the screen point (target pixels); null over none.
    Graphic* raycast(Vec2 screen) const;
    // Every graphic at the screen point, topmost first.
    std::vector<Graphic*> raycastAll(Vec2 screen) const;
    // True when a press at the screen point belongs to the interface.
    bool overInterface(Vec2 screen) const { return raycast(screen) != nullptr; }

    // The object that takes events for the object (itself or its nearest parent with an active
    // handler); null when none.
    static GameObject* handlerObject(GameObject* object);

    // Hands a down, an up and a click straight to the widget (itself or its nearest parent with
    // a handler), as the tutorial passes on a tap to the button it highlights. Nothing is
    // raycast; a widget that is inactive or away gets nothing.
    void tap(GameObject* widget);

    // What a pointer pressed and still holds; none when it holds nothing.
    ObjectHandle pressed(int pointerId) const;
    bool dragging(int pointerId) const;
    // What the pointer is over (the handler object), for the mouse and pressed pointers.
    ObjectHandle hovered(int pointerId) const;

    // Ends every press on the object at once (a widget disabled or hidden while pressed); the
    // input stage catches the rest by itself.
    void cancelPressesOn(const GameObject& object);
    // The same through every event system there is (for widgets, which do not know theirs).
    static void cancelPressesEverywhere(const GameObject& object);

  private:
    struct Press {
        int pointer = 0;
        MouseButton button = MouseButton::Left;
        ObjectHandle target;      // down, up, click
        ObjectHandle dragTarget;  // begin-drag, drag, end-drag; may be the target or none
        Vec2 pressPosition;
        Vec2 last;
        bool dragging = false;
        bool targetReleased = false;  // the target already had its up (a drag went elsewhere)
    };
    struct Hover {
        int pointer = 0;
        ObjectHandle target;
    };
    enum class Kind { Down, Up, Click, Enter, Exit, BeginDrag, Drag, EndDrag, Scroll };

    void on(const PointerInput& p);
    void frame();
    void down(const PointerInput& p);
    void moveTo(int pointerId, Vec2 position);
    void release(int pointerId, Vec2 position);
    // Takes the press out of the list and ends it without a click: end-drag when dragging, then
    // up (unless the target had it already), both marked cancelled.
    void cancel(const Press* press, Vec2 position);
    // Cancels every press that matches, the list searched again after each.
    template <typename Match>
    void cancelWhere(Match match);
    void hoverTo(int pointerId, Vec2 position, GameObject* target);
    void endHover(int pointerId, Vec2 position);
    Press* find(int pointerId);
    static bool valid(const GameObject* target);
    UiPointerEventData data(const Press& press, Vec2 position) const;
    Vec2 toCanvas(Vec2 screen) const;
    static void deliver(GameObject* target, Kind kind, const UiPointerEventData& d, bool evenInactive);

    Engine& engine_;
    TouchInput& input_;
    int listener_ = 0;
    int hook_ = 0;
    std::vector<Press> presses_;
    std::vector<Hover> hovers_;

    // Every frame raycasts the mouse for its hover: the walk's lists are kept, so that a steady
    // frame allocates nothing.
    void collect(Vec2 screen, std::vector<Graphic*>& out) const;
    mutable std::vector<Canvas*> canvases_;
    mutable std::vector<Graphic*> hits_;
};

}  // namespace vh
