#include "screens/art_warmer.h"

#include <algorithm>

namespace vh {

namespace {

void collect(GameObject& o, std::vector<Handle<vh::Image>>& out) {
    for (vh::Image* image : o.getComponents<vh::Image>()) out.emplace_back(image);
    for (GameObject* c : o.children()) collect(*c, out);
}

}  // namespace

void ArtWarmer::start(GameObject& root) {
    pending_.clear();
    collect(root, pending_);
    // Taken from the back: the window's own art first.
    std::reverse(pending_.begin(), pending_.end());
    started_ = true;
}

void ArtWarmer::step() {
    const auto begin = std::chrono::steady_clock::now();
    while (!pending_.empty() && std::chrono::steady_clock::now() - begin < kFrameBudget) {
        vh::Image* image = pending_.back().get();
        pending_.pop_back();
        if (image) image->prewarm();
    }
}

}  // namespace vh
