#pragma once
// What the map screen's tap routing asks of screens it does not know: the build panel, the
// obstacle popup and the weed popup install these when they are made, and the application's
// services install the notification actions at start-up. A tap whose screen is not installed
// logs a warning, as a push of a state nobody registered does, and does nothing.
#include <functional>

#include "model/game_entity.h"
#include "platform/log.h"
#include "values/point.h"

namespace vh::map_hooks {

// Returns to the map and opens the build panel for that free cell.
inline std::function<void(Point cell)> openBuildPanel;
// Opens the popup of the obstacle on that cell entity.
inline std::function<void(GameEntity& obstacleCell)> openObstaclePopup;
// Opens the popup of that weed (of a level above 1).
inline std::function<void(GameEntity& weed)> openWeedPopup;

// The build panel's remembered scroll position, saved with the camera's view.
inline std::function<float()> getBuildPanelScroll;
inline std::function<void(float)> setBuildPanelScroll;
// Closes the task panel of the map window (a map tap, a tutorial step).
inline std::function<void()> closeTasks;

// The player's notifications: set up once per run, cancelled on entry and return, scheduled when
// the app goes to the background.
inline std::function<void()> initNotifications;
inline std::function<void()> cancelNotifications;
inline std::function<void()> scheduleNotifications;

// Runs hook(args...), or warns that no screen of that name is there.
template <typename Hook, typename... Args>
void run(const Hook& hook, const char* state, Args&&... args) {
    if (hook) {
        hook(std::forward<Args>(args)...);
    } else {
        Log::warningF("Can't find state {0}", state);
    }
}

}  // namespace vh::map_hooks
