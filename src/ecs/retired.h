#pragma once
// Objects taken out of use (the contexts discarded by a full reload) wait here until nothing else
// holds them, and are freed at a safe point of the frame rather than while a step may still be on
// the stack. Freeing a context is silent (see context.h).
#include <memory>
#include <vector>

namespace vh::ecs {

class Retired {
  public:
    void retire(std::shared_ptr<void> object) {
        if (object) held_.push_back(std::move(object));
    }
    // Frees every retired object that nobody else holds; returns how many went.
    size_t freeUnreferenced() {
        size_t freed = 0;
        for (size_t i = 0; i < held_.size();) {
            if (held_[i].use_count() == 1) {
                held_[i] = std::move(held_.back());
                held_.pop_back();
                ++freed;
            } else {
                ++i;
            }
        }
        return freed;
    }
    size_t count() const { return held_.size(); }

  private:
    std::vector<std::shared_ptr<void>> held_;
};

}  // namespace vh::ecs
