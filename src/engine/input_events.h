#pragma once
// Input and app events as the engine hands them on, read from SDL's event queue. Synthetic input
// for tests goes into that same queue, so it takes the path real input takes.
#include <cstdint>
#include <optional>

union SDL_Event;

namespace vh {

struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, Wheel, KeyDown, KeyUp };
    Type type = Type::PointerMove;
    // 0 is the mouse's left button (so it acts as the first touch); fingers count from 1.
    int pointer = 0;
    float x = 0, y = 0;  // target pixels
    float wheelY = 0;    // positive away from the user
    int32_t key = 0;     // SDL key code
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// LowMemory: the system asks the app to give memory back (phones; never sent on the desktop).
enum class AppEvent { Pause, Resume, Quit, LowMemory };

// For finger events, which SDL reports in 0..1 of the target.
struct TargetSize {
    int width = 0, height = 0;
};

std::optional<InputEvent> translateInput(const SDL_Event& event, TargetSize target);
std::optional<AppEvent> translateAppEvent(const SDL_Event& event);

// Pushes events into SDL's queue as a device would. They arrive at the next frame's input stage.
namespace synthetic {
void pointerDown(float x, float y);
void pointerMove(float x, float y);
void pointerUp(float x, float y);
void wheel(float dy);
void key(int32_t keyCode, bool down);
void minimise();
void restore();
void quit();
void lowMemory();
}  // namespace synthetic

}  // namespace vh
