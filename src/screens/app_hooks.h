#pragma once
// What the screens ask of the running application, which sits above them in the build: a higher
// frame rate while something on screen moves, and whether a full restart is under way (widgets
// then skip their per-frame refresh, as the model they read is being replaced). The shell sets
// both at start-up; unset, the request does nothing and no restart is under way.
#include <functional>

namespace vh {

struct AppHooks {
    static inline std::function<void()> activateHighFps;
    static inline std::function<bool()> restarting;

    static void requestHighFps() {
        if (activateHighFps) activateHighFps();
    }
    static bool isRestarting() { return restarting && restarting(); }
};

}  // namespace vh
