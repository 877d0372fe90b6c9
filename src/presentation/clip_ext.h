#pragma once
// The game's small layer over the clip player: play a sequence with a loop flag and a direction,
// wait while a clip plays, call back after one pass of the current sequence, and run a clip's
// frames on a tween. The tweens are those of the installed view services.
#include <functional>
#include <string_view>

#include "engine/clip_controller.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace vh::presentation {

struct ClipExt {
    // Plays seq from its first frame going forward, else from its last going backward; looping
    // or once.
    static void PlayAdv(ClipController& controller, std::string_view seq, bool loop, bool forward);
    // Waits single frames while the controller plays (or until its object is gone).
    static Routine coroWaitWhileIsPlaying(Handle<ClipController> controller);
    // Seconds of one pass of the current sequence at the current rate scale; 0 without one.
    static float getDuration(const ClipController& controller);
    // Ends looping (the clip finishes its pass and stops) and calls back after the duration as
    // it is now. The call does not watch the clip: it comes also when the clip was changed
    // meanwhile, and never when the clip's object is gone by then.
    static TweenHandle whenDoneByDuration(ClipController& controller, std::function<void()> callback);
    // Tweens the shown frame from the present one to endFrame over dur seconds, showing the
    // whole part of the tweened value; independent of the clip's own playing.
    static TweenHandle DoPlayFrames(ClipController& controller, int endFrame, float dur);
};

}  // namespace vh::presentation
