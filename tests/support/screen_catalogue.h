#pragma once
// Every screen, popup and overlay of the game, each as a way to open it over a running level in
// the screen harness: the map with its HUD, the build panel and the edit modes, the building info
// with each warning look, the station dialog, the store's tabs, the popups, the welcome-back
// dialog, the world map, the level info and the completed panel, the menu and the rate dialog,
// the error, update and consent dialogs, a tutorial row and the desktop advertisement.
//
// The caller makes a fresh harness of the size it wants, sets the language (useLanguage) and any
// safe-area insets, and calls an entry's open: it starts the game on a new save, opens its screen
// by the game's own calls or taps, and leaves it current and settled, ready for a picture or for
// checks of its widgets.
#include <functional>
#include <string>
#include <vector>

#include "support/screen_harness.h"

namespace vh {
class GameObject;
class PlayerSave;
}  // namespace vh

namespace vh::test {

struct ScreenEntry {
    // Short, file-name safe: "store_tab3", "building_info_red".
    std::string name;
    // Opens the screen on a fresh harness; false (with a gtest failure saying why) when it could not.
    std::function<bool(ScreenHarness&)> open;
    // The widget path of what the entry opened (its window or overlay), for checks of its widgets;
    // empty for the bare map.
    std::string root;
    // The same opening in two parts, on the entries whose opening a benchmark times: prepare
    // brings the game to the moment before the screen is asked for, show asks for it the way the
    // game does (a Show, the finger leaving a button, a change to the record that a later level
    // step answers) and runs no frame. For these, open is prepare, show and the frames that
    // settle the screen. Empty on the other entries.
    std::function<bool(ScreenHarness&)> prepare = {};
    std::function<bool(ScreenHarness&)> show = {};
};

const std::vector<ScreenEntry>& screenCatalogue();
const ScreenEntry* findScreen(const std::string& name);
// The entries' names in catalogue order, for tests that run one case per screen.
std::vector<std::string> screenNames();
// The object at the entry's root path; null when it is not there (and for the bare map).
GameObject* screenRoot(ScreenHarness& h, const ScreenEntry& entry);

// The language of the texts and of the settings store (the menu reads it there); call before an
// entry's open, since windows take their texts when they are built.
void useLanguage(const std::string& lang);

// Every screen's UI as the game's main scene makes them, then the map screen entered on a new game
// on that level, with edit's changes to the new record (when given). False when no level runs
// afterwards.
bool startGame(ScreenHarness& h, const std::string& levelId = "level1",
               const std::function<void(PlayerSave&)>& edit = nullptr);

}  // namespace vh::test
