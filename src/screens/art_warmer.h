#pragma once
// Rasterises the art of a window that is built but hidden, a little in each frame, so that its
// first opening draws at once instead of rasterising every picture in that frame. Each frame
// spends at most its budget (and never more than one picture over it).
#include <chrono>
#include <vector>

#include "engine/game_object.h"
#include "engine/handle.h"
#include "ui/image.h"

namespace vh {

class ArtWarmer {
  public:
    static constexpr std::chrono::milliseconds kFrameBudget{2};

    // Every image under root, hidden ones too, in the order they are to be warmed.
    void start(GameObject& root);
    // One frame's share.
    void step();
    bool started() const { return started_; }
    bool done() const { return started_ && pending_.empty(); }

  private:
    std::vector<Handle<vh::Image>> pending_;
    bool started_ = false;
};

}  // namespace vh
