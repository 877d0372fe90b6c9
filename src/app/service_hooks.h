#pragma once
// The game's services plugged into the start-up's slots (startup_hooks.h): log capture and upload,
// analytics, the two downloads from the content server, the consent window and the main scene's
// analytics tracker. The program installs them before its start; a test of the start installs
// them when it wants the whole game, and otherwise keeps the empty slots.
namespace vh {

void installServiceHooks();

}  // namespace vh
