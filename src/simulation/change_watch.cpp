#include "simulation/change_watch.h"

#include <algorithm>

namespace vh {

ChangeWatch::ChangeWatch(std::initializer_list<ecs::Group*> groups) {
    for (ecs::Group* g : groups) {
        // A group named twice would count each change twice; once is enough.
        if (g == nullptr || std::find(groups_.begin(), groups_.end(), g) != groups_.end()) continue;
        groups_.push_back(g);
        // A replacement is heard once, as an update.
        g->addObserver(this, ecs::Group::kAll | ecs::Group::kReplacementAsUpdate);
    }
}

ChangeWatch::~ChangeWatch() {
    for (ecs::Group* g : groups_) {
        if (g != nullptr) g->removeObserver(this);
    }
}

void ChangeWatch::onGroupDestroyed(ecs::Group& g) {
    for (ecs::Group*& mine : groups_) {
        if (mine == &g) mine = nullptr;
    }
    // Whatever the system reads from the dying context is no longer watched: never skip again.
    blind_ = true;
}

bool ChangeWatch::needsRun(double stepSeconds) {
    const bool run = !skipping || blind_ || !primed_ || version_ != seen_ || stepSeconds != stepSeconds_;
    if (run) {
        seen_ = version_;
        stepSeconds_ = stepSeconds;
        primed_ = true;
    }
    return run;
}

}  // namespace vh
