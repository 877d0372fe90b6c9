#pragma once
// Touches, mouse and wheel as one state per frame, read at the engine's input stage.
//
// Touches are fingers and the left mouse button: on a desktop the left button is a touch (the
// lowest free touch id, so 0 when it is the only one), which lets every touch-reading path work
// with a mouse. Touch ids count from 0; each finger keeps its id until it lifts, and a new touch
// takes the lowest id that is free. The other mouse buttons are pointers of their own with
// negative ids (right -2, middle -3); the mouse without a button, as the wheel uses it, is -1.
//
// A touch that ended stays in the list for the frame it ended in (phase Ended or Canceled) and is
// gone the frame after. Losing the pointer (window focus lost, the mouse leaving the window, the
// app minimised or paused) cancels every touch and held button, and the pointer streams get a
// Cancel for each, so nothing waits for a release that never comes.
//
// The state is built from SDL's event queue as it is filled, so synthetic input (below) takes the
// same path as a device's. Create it after the engine (its backend maps window to target pixels
// first) and let it go before the engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/input_events.h"
#include "values/vec.h"

union SDL_Event;

namespace vh {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class MouseButton { Left, Right, Middle };

struct Touch {
    int id = 0;
    Vec2 position;  // target pixels, y down
    Vec2 delta;     // moved since the previous frame
    TouchPhase phase = TouchPhase::Began;
    bool beganThisFrame = false;
    bool fromMouse = false;
    // It began on a point the interface claimed (see TouchInput::setClaim): not the world's.
    bool claimed = false;
};

// One change of one pointer, in the order it happened; what pointer event systems consume.
struct PointerInput {
    enum class Kind { Down, Move, Up, Cancel, Scroll };
    Kind kind = Kind::Move;
    int pointerId = 0;
    MouseButton button = MouseButton::Left;
    Vec2 position;
    float scrollY = 0;  // Scroll: positive away from the user
    bool claimed = false;
};

class TouchInput {
  public:
    static constexpr int kMousePointer = -1;
    static constexpr int kRightButtonPointer = -2;
    static constexpr int kMiddleButtonPointer = -3;

    explicit TouchInput(Engine& engine);
    ~TouchInput();
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

    int touchCount() const { return static_cast<int>(touches_.size()); }
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* touchById(int id) const;
    // Mean position of this frame's touches; (0, 0) without any.
    Vec2 meanPosition() const;

    Vec2 mousePosition() const { return mouse_; }
    bool mouseButton(MouseButton b) const { return held_[index(b)]; }
    bool mouseButtonDown(MouseButton b) const { return pressed_[index(b)]; }
    bool mouseButtonUp(MouseButton b) const { return released_[index(b)]; }
    // Sum of this frame's wheel steps, positive away from the user.
    float wheelDelta() const { return wheel_; }

    // Asked at every press with its position: true when the interface takes it, so the world
    // should not (touches get claimed, pointer inputs carry the flag).
    void setClaim(std::function<bool(Vec2)> claimedByInterface) { claim_ = std::move(claimedByInterface); }

    using Listener = std::function<void(const PointerInput&)>;
    int addListener(Listener listener);
    void removeListener(int id);

    // Drops every touch and held button at once, with a Cancel to the listeners for each.
    void cancelAll();

  private:
    static size_t index(MouseButton b) { return static_cast<size_t>(b); }
    static int watch(void* self, SDL_Event* event);
    void frame();
    void handle(const SDL_Event& e);
    Touch* beginTouch(Vec2 position, bool fromMouse);
    void moveTouch(Touch& t, Vec2 position);
    void endTouch(Touch& t, Vec2 position);
    void emit(const PointerInput& p);
    int lowestFreeId();
    Touch* findTouch(int id);

    struct Finger {
        int64_t device;
        int64_t finger;
        int touchId;
    };
    struct ListenerEntry {
        int id;
        Listener fn;
    };

    Engine& engine_;
    int hook_ = 0;
    std::shared_ptr<TouchInput*> self_;  // read by the engine's app listener, which cannot be removed
    std::vector<SDL_Event> queue_;
    std::vector<Touch> touches_;
    std::vector<Vec2> framePositions_;
    std::vector<Finger> fingers_;
    int mouseTouch_ = -1;  // touch id of the held left button
    Vec2 mouse_;
    bool held_[3] = {false, false, false};
    bool pressed_[3] = {false, false, false};
    bool released_[3] = {false, false, false};
    float wheel_ = 0;
    std::function<bool(Vec2)> claim_;
    std::vector<ListenerEntry> listeners_;
    int nextListener_ = 1;
};

// Pushes device events into SDL's queue; they arrive at the next frame's input stage. Positions
// are target pixels (fingers are converted to SDL's 0..1 with the target size).
namespace synthetic {
void fingerDown(int64_t id, float x, float y, TargetSize target);
void fingerMove(int64_t id, float x, float y, TargetSize target);
void fingerUp(int64_t id, float x, float y, TargetSize target);
void mouseButtonDown(MouseButton button, float x, float y);
void mouseButtonUp(MouseButton button, float x, float y);
void focusLost();
void windowLeave();
}  // namespace synthetic

}  // namespace vh
