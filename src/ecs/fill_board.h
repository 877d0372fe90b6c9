#pragma once
// One byte per member of a systems list: whether the list must call the member in a phase. A
// reactive member's collector keeps its byte up to date as it fills and empties, so the list passes
// over a reactive member with nothing collected without touching the member or its collector, and
// a list of reactive members alone returns at once while none of them holds anything.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vh::ecs {

class FillBoard {
  public:
    // A member that is always called (not reactive).
    void addAlways() {
        state_.push_back(kAlways);
        ++always_;
    }
    // A reactive member; its collector calls fill and empty from now on. Returns its slot.
    size_t addReactive(bool filled) {
        state_.push_back(filled ? kFilled : kIdle);
        if (filled) ++filled_;
        return state_.size() - 1;
    }
    void fill(size_t slot) {
        if (state_[slot] == kIdle) {
            state_[slot] = kFilled;
            ++filled_;
        }
    }
    void empty(size_t slot) {
        if (state_[slot] == kFilled) {
            state_[slot] = kIdle;
            --filled_;
        }
    }

    // A reactive member whose collector holds nothing: its Execute would do nothing.
    bool idle(size_t slot) const { return state_[slot] == kIdle; }
    // No member to call: every member is reactive and none holds anything.
    bool allIdle() const { return filled_ == 0 && always_ == 0; }

  private:
    static constexpr uint8_t kAlways = 0, kIdle = 1, kFilled = 2;
    std::vector<uint8_t> state_;
    size_t filled_ = 0;
    size_t always_ = 0;
};

}  // namespace vh::ecs
