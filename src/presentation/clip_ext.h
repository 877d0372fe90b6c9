#pragma once
// The game's small layer over the clip player: play a sequence with a loop flag and a direction,
// wait while a clip plays, call back after one pass of the current sequence, and run a clip's
// frames on a tween. The tweens are those of the installed view services.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/clip.h"
#include "engine/clip_controller.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "presentation/art_names.h"

namespace vh::presentation {

// A clip read once, on first use, and shared by every object a template makes from it: a map
// holds many rocks and units of one kind, and a clip does not change once read. Throws when the
// clip cannot be read (a template without its art is a packing fault).
class ClipSource {
  public:
    explicit ClipSource(art::ClipName name) : name_(name.str()) {}
    std::shared_ptr<const Clip> get();

  private:
    std::string name_;
    std::shared_ptr<const Clip> clip_;
};
using SharedClip = std::shared_ptr<ClipSource>;
inline SharedClip clipSource(art::ClipName name) {
    return std::make_shared<ClipSource>(name);
}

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
