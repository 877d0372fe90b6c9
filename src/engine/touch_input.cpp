/*
 * Turns SDL mouse, wheel and finger events into one touch state per frame and a stream of pointer
 * inputs. An SDL event watch copies the wanted events into queue_, and the hook at the engine's
 * input stage empties that queue: frame() first ages the state of the frame before, then hands the
 * events to handle() in the order they came. handle() updates touches, buttons and wheel before it
 * calls emit(), so listeners see the state with the change in it. A lost pointer takes the same
 * path and ends in cancelAll().
 */
#include "engine/touch_input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/engine.h"
#include "platform/log.h"

namespace vh {

namespace {

bool buttonOf(Uint8 sdl, MouseButton& out) {
    switch (sdl) {
        case SDL_BUTTON_LEFT:
            out = MouseButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            out = MouseButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            out = MouseButton::Middle;
            return true;
        default:
            return false;
    }
}

// For the right and middle buttons only: the left button goes by its touch id, and passed here it
// would come out as the middle pointer.
int pointerOf(MouseButton b) {
    return b == MouseButton::Right ? TouchInput::kRightButtonPointer : TouchInput::kMiddleButtonPointer;
}

bool losesPointer(const SDL_Event& e) {
    if (e.type == SDL_APP_WILLENTERBACKGROUND) return true;
    if (e.type != SDL_WINDOWEVENT) return false;
    return e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_LEAVE ||
           e.window.event == SDL_WINDOWEVENT_MINIMIZED;
}

bool wanted(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return losesPointer(e);
    }
}

// A hand-made focus loss that losesPointer() accepts, so a pause waits its turn in the queue and
// cancels after the input that came before it.
SDL_Event cancelMarker() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

}  // namespace

TouchInput::TouchInput(Engine& engine) : engine_(engine), self_(std::make_shared<TouchInput*>(this)) {
    SDL_AddEventWatch(&TouchInput::watch, this);
    hook_ = engine.addHook(FrameStage::Input, [this] { frame(); });
    // A pause from the game (not from the window) loses the pointer as well.
    engine.addAppListener([slot = self_](AppEvent e) {
        // The slot is shared and not this, because the engine keeps the listener after this object
        // is gone; the destructor nulls the slot and the listener then does nothing.
        if (*slot && e == AppEvent::Pause) (*slot)->queue_.push_back(cancelMarker());
    });
}

TouchInput::~TouchInput() {
    *self_ = nullptr;
    SDL_DelEventWatch(&TouchInput::watch, this);
    engine_.removeHook(hook_);
}

int TouchInput::watch(void* self, SDL_Event* event) {
    if (wanted(*event)) static_cast<TouchInput*>(self)->queue_.push_back(*event);
    return 1;
}

namespace {

bool over(const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

}  // namespace

// Finds live touches only. An ended touch may still be in the list with the same id, and moving or
// ending that one would leave the live touch behind.
Touch* TouchInput::findTouch(int id) {
    for (Touch& t : touches_) {
        if (t.id == id && !over(t)) return &t;
    }
    return nullptr;
}

const Touch* TouchInput::touchById(int id) const {
    // An id freed this frame may already belong to a new touch; that one is meant.
    const Touch* ended = nullptr;
    for (const Touch& t : touches_) {
        if (t.id != id) continue;
        if (!over(t)) return &t;
        ended = &t;
    }
    return ended;
}

// Touches that ended or were cancelled this frame still count. Touches at (100, 50) and (300, 150)
// give (200, 100).
Vec2 TouchInput::meanPosition() const {
    if (touches_.empty()) return {};
    Vec2 sum;
    for (const Touch& t : touches_) sum = sum + t.position;
    return sum * (1.0f / static_cast<float>(touches_.size()));
}

// Ids count up and are not handed out again, so removing an old id cannot hit a later listener.
int TouchInput::addListener(Listener listener) {
    listeners_.push_back({nextListener_, std::move(listener)});
    return nextListener_++;
}

void TouchInput::removeListener(int id) {
    std::erase_if(listeners_, [id](const ListenerEntry& l) { return l.id == id; });
}

// Working on the copy means that a listener removed during the round is still called in it, and
// one added hears the next input first.
void TouchInput::emit(const PointerInput& p) {
    // A listener may add or remove listeners while it is told.
    const std::vector<ListenerEntry> now = listeners_;
    for (const ListenerEntry& l : now) l.fn(p);
}

void TouchInput::frame() {
    // Must come before the reset below, which would turn ended touches back into stationary ones.
    std::erase_if(touches_, over);
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.beganThisFrame = false;
        t.delta = {};
    }
    // Entry i is where touches_[i] stood at the start of the frame. moveTouch() relies on both
    // lists having the same order and length.
    framePositions_.clear();
    for (const Touch& t : touches_) framePositions_.push_back(t.position);
    std::fill(std::begin(pressed_), std::end(pressed_), false);
    std::fill(std::begin(released_), std::end(released_), false);
    wheel_ = 0;
    // Listeners may push more events (a synthetic tap); those wait for the next frame.
    std::vector<SDL_Event> events = std::move(queue_);
    queue_.clear();
    for (const SDL_Event& e : events) handle(e);
}

int TouchInput::lowestFreeId() {
    // A touch that ended this frame gives its id back at once: the mouse pressed again in the
    // same frame is touch 0 again.
    for (int id = 0;; ++id) {
        if (!findTouch(id)) return id;
    }
}

// The claim is asked once, at the press, and stays with the touch for its whole life. The returned
// pointer holds only until touches_ changes again.
Touch* TouchInput::beginTouch(Vec2 position, bool fromMouse) {
    Touch t;
    t.id = lowestFreeId();
    t.position = position;
    t.phase = TouchPhase::Began;
    t.beganThisFrame = true;
    t.fromMouse = fromMouse;
    t.claimed = claim_ && claim_(position);
    touches_.push_back(t);
    framePositions_.push_back(position);
    return &touches_.back();
}

// The delta is measured from the start of the frame, or from the press for a new touch, so several
// moves add up: from x 100 to 110 and then 125 gives 25, not 15. A touch that began this frame
// keeps the phase Began.
void TouchInput::moveTouch(Touch& t, Vec2 position) {
    t.position = position;
    const size_t i = static_cast<size_t>(&t - touches_.data());
    t.delta = position - framePositions_[i];
    if (t.phase == TouchPhase::Stationary) t.phase = TouchPhase::Moved;
}

// A press and release within one frame leave a touch with phase Ended and beganThisFrame still
// true, so a quick tap can be seen by either.
void TouchInput::endTouch(Touch& t, Vec2 position) {
    moveTouch(t, position);
    t.phase = TouchPhase::Ended;
}

void TouchInput::handle(const SDL_Event& e) {
    if (losesPointer(e)) {
        cancelAll();
        return;
    }
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            MouseButton b;
            // Touchscreens send a mouse copy of every finger; the finger events count already.
            if (e.button.which == SDL_TOUCH_MOUSEID || !buttonOf(e.button.button, b)) return;
            mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (held_[index(b)] == down) return;  // a release after a cancel, or a repeated press
            held_[index(b)] = down;
            (down ? pressed_ : released_)[index(b)] = true;
            PointerInput p{down ? PointerInput::Kind::Down : PointerInput::Kind::Up, 0, b, mouse_};
            if (b == MouseButton::Left) {
                if (down) {
                    Touch* t = beginTouch(mouse_, true);
                    mouseTouch_ = t->id;
                    p.claimed = t->claimed;
                } else if (Touch* t = findTouch(mouseTouch_)) {
                    endTouch(*t, mouse_);
                    p.claimed = t->claimed;
                }
                // Read before it is cleared, so that the Up carries the same id as its Down.
                p.pointerId = mouseTouch_;
                if (!down) mouseTouch_ = -1;
            } else {
                p.pointerId = pointerOf(b);
                p.claimed = down && claim_ && claim_(mouse_);
            }
            emit(p);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            mouse_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            // Index 0 is the left button.
            if (Touch* t = held_[0] ? findTouch(mouseTouch_) : nullptr) {
                moveTouch(*t, mouse_);
                emit({PointerInput::Kind::Move, t->id, MouseButton::Left, mouse_, 0, t->claimed});
            }
            for (MouseButton b : {MouseButton::Right, MouseButton::Middle}) {
                if (held_[index(b)]) emit({PointerInput::Kind::Move, pointerOf(b), b, mouse_});
            }
            return;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // The precise value keeps fractions of a step, such as 0.5; the whole steps serve when
            // it is zero. A flipped wheel is negated to keep positive away from the user.
            float dy = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            wheel_ += dy;
            emit({PointerInput::Kind::Scroll, kMousePointer, MouseButton::Left, mouse_, dy,
                  claim_ && claim_(mouse_)});
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Finger copies of the mouse (an SDL hint can ask for them) would make it two touches.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            // SDL gives fingers as fractions of the window: 0.5 on a target 1280 wide is 640.
            const Vec2 pos{e.tfinger.x * static_cast<float>(engine_.backend().width()),
                           e.tfinger.y * static_cast<float>(engine_.backend().height())};
            auto known = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
                return f.device == e.tfinger.touchId && f.finger == e.tfinger.fingerId;
            });
            if (e.type == SDL_FINGERDOWN) {
                if (known != fingers_.end()) return;
                Touch* t = beginTouch(pos, false);
                fingers_.push_back({e.tfinger.touchId, e.tfinger.fingerId, t->id});
                emit({PointerInput::Kind::Down, t->id, MouseButton::Left, pos, 0, t->claimed});
                return;
            }
            if (known == fingers_.end()) return;  // cancelled earlier
            Touch* t = findTouch(known->touchId);
            if (!t) return;
            if (e.type == SDL_FINGERMOTION) {
                moveTouch(*t, pos);
                emit({PointerInput::Kind::Move, t->id, MouseButton::Left, pos, 0, t->claimed});
            } else {
                endTouch(*t, pos);
                // Forgotten before the listeners are told, since one that calls cancelAll()
                // empties fingers_ and would make this iterator invalid.
                fingers_.erase(known);
                emit({PointerInput::Kind::Up, t->id, MouseButton::Left, pos, 0, t->claimed});
            }
            return;
        }
        default:
            return;
    }
}

// Gathers the cancels first and emits them last, when buttons and fingers are already reset, so a
// listener that calls this again finds nothing left to cancel. With the left button held as touch
// 0 and the right one down, listeners get a Cancel for 0 and then for -2.
void TouchInput::cancelAll() {
    std::vector<PointerInput> cancels;
    for (Touch& t : touches_) {
        if (over(t)) continue;
        t.phase = TouchPhase::Canceled;
        cancels.push_back({PointerInput::Kind::Cancel, t.id, MouseButton::Left, t.position, 0, t.claimed});
    }
    // The left button is not in this list because its touch was cancelled above.
    for (MouseButton b : {MouseButton::Right, MouseButton::Middle}) {
        if (held_[index(b)]) cancels.push_back({PointerInput::Kind::Cancel, pointerOf(b), b, mouse_});
    }
    std::fill(std::begin(held_), std::end(held_), false);
    fingers_.clear();
    mouseTouch_ = -1;
    for (const PointerInput& p : cancels) emit(p);
}

}  // namespace vh
