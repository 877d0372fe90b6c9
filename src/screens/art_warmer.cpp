/*
 * Lists a window's images and texts once, then prewarms them from the list's back under a time
 * budget per frame; a separate counter tells when the level has run long enough to begin.
 */
#include "screens/art_warmer.h"

#include <algorithm>

#include "simulation/map_logic.h"

namespace vh {

namespace {

template <typename Item>
void collect(GameObject& o, std::vector<Item>& out) {
    for (vh::Image* image : o.getComponents<vh::Image>()) out.push_back({Handle<vh::Image>(image), {}});
    for (UiText* text : o.getComponents<UiText>()) out.push_back({{}, Handle<UiText>(text)});
    for (GameObject* c : o.children()) collect(*c, out);
}

}  // namespace

bool ArtWarmer::levelPastFirstFrames(const MapLogic* logic) {
    if (logic == nullptr || !logic->hasContexts()) {
        levelFrames_ = 0;
        return false;
    }
    // With a threshold of 2, the first two frames return false and the third returns true.
    return ++levelFrames_ > kLevelFramesFirst;
}

void ArtWarmer::start(GameObject& root) {
    // Leftovers of an earlier start are dropped, so a restart does not queue them twice.
    pending_.clear();
    collect(root, pending_);
    // Taken from the back: the window's own art first.
    std::reverse(pending_.begin(), pending_.end());
    started_ = true;
}

void ArtWarmer::step() {
    const auto begin = std::chrono::steady_clock::now();
    while (!pending_.empty() && std::chrono::steady_clock::now() - begin < kFrameBudget) {
        const Item item = pending_.back();
        pending_.pop_back();
        // collect() fills one handle per item, so the other check fails.
        if (vh::Image* image = item.image.get()) image->prewarm();
        if (UiText* text = item.text.get()) text->prewarm();
    }
}

}  // namespace vh
