#pragma once
// What screens ask of the store without knowing it: the store screen installs these when it is
// made, and a screen that needs one while it is unset (no store in the scene) logs and does nothing.
#include <functional>

namespace vh::store_hooks {

// Opens the store on its gold tab over the current screen, which stays open underneath.
inline std::function<void()> showGoldTab;

}  // namespace vh::store_hooks
