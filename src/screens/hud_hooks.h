#pragma once
// The screens the map window's bars open that live in other parts of the game: the build panel,
// the erase mode, the economy warning, the ascension dialog and the level info. Each screen
// installs its hook when it is made; a bar button whose hook is unset logs a warning and does
// nothing, so the bars work in a scene that lacks some screens.
#include <functional>

namespace vh {

class FSMState;

struct HudHooks {
    // The screen's state on the stack; null when it is not in the scene.
    using StateFn = std::function<FSMState*()>;

    StateFn buildPanel;
    // Run before the build panel is pushed from the bottom bar (it forgets the remembered cell).
    std::function<void()> initBuildPanel;
    StateFn eraseMode;
    StateFn economyWarning;
    StateFn ascension;
    StateFn levelInfo;

    static HudHooks& current();
    static void reset() { current() = HudHooks{}; }
};

}  // namespace vh
