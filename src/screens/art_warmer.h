#pragma once
// Rasterises the art and the texts of a window that is built but hidden, a little in each frame,
// so that its first opening draws at once instead of rasterising every picture and text in that
// frame. Each frame spends at most its budget (and never more than one item over it).
#include <chrono>
#include <vector>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "ui/image.h"
#include "ui/text.h"

namespace vh {

class MapLogic;

class ArtWarmer {
  public:
    static constexpr std::chrono::milliseconds kFrameBudget{2};
    // Frames a level runs before a hidden window is built for warming: not the map's first
    // frame, which builds the level and its views (nobody can tap before the map's fade is over).
    static constexpr int kLevelFramesFirst = 2;

    // Called once a frame by a hidden window that waits to set itself up: whether a level runs
    // (it has contexts) and has run more than its first frames. A frame without one starts the
    // count over.
    bool levelPastFirstFrames(const MapLogic* logic);
    // Every image and text under root, hidden ones too, in the order they are to be warmed.
    void start(GameObject& root);
    // One frame's share.
    void step();
    bool started() const { return started_; }
    bool done() const { return started_ && pending_.empty(); }

  private:
    struct Item {
        Handle<vh::Image> image;
        Handle<UiText> text;
    };
    std::vector<Item> pending_;
    bool started_ = false;
    int levelFrames_ = 0;
};

}  // namespace vh
