#pragma once
// The start-up's consent step: once per app version, before the main scene, the player accepts
// the terms of service and the privacy policy in the consent window. The splash sequence runs the
// step to its end, so the game goes on only after the tap on accept.
#include <string_view>

#include "engine/handle.h"
#include "engine/routine.h"
#include "screens/gdpr_window.h"

namespace vh {

// The app version the player last accepted, as text.
inline constexpr std::string_view kGdprAcceptVersionKey = "GDPR_ACCEPT_VERSION";
// When the consent window was last shown (UTC ticks, as text).
inline constexpr std::string_view kLastRateUsShowKey = "LAST_RATEUS_SHOW";

// Ends at once when this app version was accepted. Otherwise shows the window (without a close
// button), notes the time it was shown, and waits frame by frame until accept stores the version;
// then hides the window. A window that is gone ends the step (its scene went with it).
Routine coroGdprShow(Handle<GDPRWindow> window);

}  // namespace vh
