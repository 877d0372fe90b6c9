#pragma once
// The view of a weed on a map cell: a small or a grown plant that sways, and its removal. The
// map view makes it, feeds it the weed's level and waits for the removal before it goes.
#include "engine/clip_controller.h"
#include "engine/game_object.h"

namespace vh::presentation {

class WeedView : public Component {
  public:
    ClipController* Swf = nullptr;
    int level = 0;  // 1: the small weed

    // The standing sequence of that level, looping.
    void setLevel(int level);
    // The removal sequence of the stored level, once; whoever asked waits for its duration.
    void playDestroy();

    static const char* idleSequence(int level) { return level == 1 ? "weed_mini_idle" : "weed_idle"; }
    static const char* removeSequence(int level) { return level == 1 ? "weed_mini_remove" : "weed_remove"; }
};

}  // namespace vh::presentation
