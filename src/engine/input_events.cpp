/*
 * Two translators turn one SDL event into an engine event or nothing, and the synthetic functions
 * run the other way, filling in SDL events and pushing them. Both translators are stateless and
 * look at separate event types, so the same event can be offered to each in either order.
 * Synthetic calls return before anything is translated: their effect shows only when the queue is
 * next read. Finger positions pass through 0..1 in both directions, so a synthetic finger needs
 * the target size that the translator will later be given.
 */
#include "engine/input_events.h"

#include <SDL.h>

#include "engine/touch_input.h"
#include "platform/log.h"

namespace vh {

// Gives nothing for events that are not input or are filtered out. Fields a case does not set keep
// their defaults, so a wheel event has position 0, 0 and a mouse event has pointer 0.
std::optional<InputEvent> translateInput(const SDL_Event& e, TargetSize target) {
    InputEvent out;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; their mouse copies would count twice.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID)
                return std::nullopt;
            out.type =
                e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown : InputEvent::Type::PointerUp;
            out.x = static_cast<float>(e.button.x);
            out.y = static_cast<float>(e.button.y);
            return out;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            out.type = InputEvent::Type::PointerMove;
            out.x = static_cast<float>(e.motion.x);
            out.y = static_cast<float>(e.motion.y);
            return out;
        case SDL_MOUSEWHEEL:
            out.type = InputEvent::Type::Wheel;
            // The precise amount keeps fractions of a notch; when it is 0, the whole-notch count
            // is used instead.
            out.wheelY = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            // Flipped devices report the opposite sign, so negating keeps positive meaning away
            // from the user.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) out.wheelY = -out.wheelY;
            return out;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            out.type = e.type == SDL_FINGERDOWN ? InputEvent::Type::PointerDown
                       : e.type == SDL_FINGERUP ? InputEvent::Type::PointerUp
                                                : InputEvent::Type::PointerMove;
            // The shift by one keeps finger 0 apart from the mouse, which is pointer 0.
            out.pointer = static_cast<int>(e.tfinger.fingerId) + 1;
            out.x = e.tfinger.x * static_cast<float>(target.width);
            out.y = e.tfinger.y * static_cast<float>(target.height);
            return out;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so holding a key yields one KeyDown until it is released.
            if (e.key.repeat) return std::nullopt;
            out.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            out.key = e.key.keysym.sym;
            return out;
        default:
            return std::nullopt;
    }
}

// Phones report background and foreground changes, desktops minimising and restoring; both pairs
// end up as Pause and Resume. Other window events give nothing.
std::optional<AppEvent> translateAppEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return AppEvent::Quit;
        case SDL_APP_WILLENTERBACKGROUND:
            return AppEvent::Pause;
        case SDL_APP_DIDENTERFOREGROUND:
            return AppEvent::Resume;
        case SDL_APP_LOWMEMORY:
            return AppEvent::LowMemory;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) return AppEvent::Pause;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) return AppEvent::Resume;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

namespace synthetic {

namespace {

// SDL copies the event, so the caller's local may go out of scope afterwards. Only a negative
// result is an error; 0 means an event filter dropped it, which is not logged.
void push(SDL_Event& e) {
    if (SDL_PushEvent(&e) < 0) Log::errorF("synthetic event lost: {0}", SDL_GetError());
}

void finger(Uint32 type, int64_t id, float x, float y, TargetSize target) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    // Inverse of the scaling in translateInput(): x 480 on a target 1920 wide is stored as 0.25
    // and comes back as 480. A side of zero or less gives 0 instead of a division by zero.
    e.tfinger.x = target.width > 0 ? x / static_cast<float>(target.width) : 0;
    e.tfinger.y = target.height > 0 ? y / static_cast<float>(target.height) : 0;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    push(e);
}

void mouseButton(Uint32 type, MouseButton b, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // Right and middle presses reach the queue, but translateInput() passes on the left button
    // alone.
    e.button.button = b == MouseButton::Left    ? SDL_BUTTON_LEFT
                      : b == MouseButton::Right ? SDL_BUTTON_RIGHT
                                                : SDL_BUTTON_MIDDLE;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    // SDL mouse positions are whole pixels, so 10.7 becomes 10; finger positions keep their
    // fraction.
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    push(e);
}

void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    push(e);
}

}  // namespace

void pointerDown(float x, float y) {
    mouseButton(SDL_MOUSEBUTTONDOWN, MouseButton::Left, x, y);
}
void pointerUp(float x, float y) {
    mouseButton(SDL_MOUSEBUTTONUP, MouseButton::Left, x, y);
}

void pointerMove(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(x);
    e.motion.y = static_cast<Sint32>(y);
    push(e);
}

void wheel(float dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The cast turns 0.5 into 0, but the precise field below still carries 0.5, and
    // translateInput() prefers it.
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.preciseY = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
}

void key(int32_t keyCode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = keyCode;
    // The scancode depends on the current keyboard layout; translateInput() reads only the key
    // code.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(keyCode);
    push(e);
}

void minimise() {
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
}
void restore() {
    windowEvent(SDL_WINDOWEVENT_RESTORED);
}

void quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
}

void lowMemory() {
    SDL_Event e{};
    e.type = SDL_APP_LOWMEMORY;
    push(e);
}

// The device events of touch_input.h.
void fingerDown(int64_t id, float x, float y, TargetSize target) {
    finger(SDL_FINGERDOWN, id, x, y, target);
}
void fingerMove(int64_t id, float x, float y, TargetSize target) {
    finger(SDL_FINGERMOTION, id, x, y, target);
}
void fingerUp(int64_t id, float x, float y, TargetSize target) {
    finger(SDL_FINGERUP, id, x, y, target);
}
void mouseButtonDown(MouseButton b, float x, float y) {
    mouseButton(SDL_MOUSEBUTTONDOWN, b, x, y);
}
void mouseButtonUp(MouseButton b, float x, float y) {
    mouseButton(SDL_MOUSEBUTTONUP, b, x, y);
}
// translateAppEvent() maps neither this event nor the one from windowLeave() to an app event.
void focusLost() {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
}
void windowLeave() {
    windowEvent(SDL_WINDOWEVENT_LEAVE);
}

}  // namespace synthetic

}  // namespace vh
