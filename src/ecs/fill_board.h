#pragma once
// One byte per member of a systems list: whether the list must call the member in a phase. A
// reactive member's collector keeps its byte up to date as it fills and empties, so the list passes
// over a reactive member with nothing collected without touching the member or its collector, and
// a list of reactive members alone returns at once while none of them holds anything. A bit per
// member mirrors the bytes, so the list finds its next member to call a word at a time.
#include <bit>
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
        grow();
        mark(state_.size() - 1);
    }
    // A reactive member; its collector calls fill and empty from now on. Returns its slot.
    size_t addReactive(bool filled) {
        state_.push_back(filled ? kFilled : kIdle);
        grow();
        if (filled) {
            ++filled_;
            mark(state_.size() - 1);
        }
        return state_.size() - 1;
    }
    void fill(size_t slot) {
        if (state_[slot] == kIdle) {
            state_[slot] = kFilled;
            ++filled_;
            mark(slot);
        }
    }
    void empty(size_t slot) {
        if (state_[slot] == kFilled) {
            state_[slot] = kIdle;
            --filled_;
            calls_[slot >> 6] &= ~(uint64_t{1} << (slot & 63));
        }
    }

    // A reactive member whose collector holds nothing: its Execute would do nothing.
    bool idle(size_t slot) const { return state_[slot] == kIdle; }
    // No member to call: every member is reactive and none holds anything.
    bool allIdle() const { return filled_ == 0 && always_ == 0; }
    // The first member at or after `from` that is not idle; the member count when there is none.
    size_t nextCalled(size_t from) const {
        size_t word = from >> 6;
        if (word >= calls_.size()) return state_.size();
        uint64_t bits = calls_[word] & (~uint64_t{0} << (from & 63));
        while (bits == 0) {
            if (++word == calls_.size()) return state_.size();
            bits = calls_[word];
        }
        return (word << 6) + static_cast<size_t>(std::countr_zero(bits));
    }

  private:
    static constexpr uint8_t kAlways = 0, kIdle = 1, kFilled = 2;
    void grow() {
        if (calls_.size() * 64 < state_.size()) calls_.push_back(0);
    }
    void mark(size_t slot) { calls_[slot >> 6] |= uint64_t{1} << (slot & 63); }

    std::vector<uint8_t> state_;
    std::vector<uint64_t> calls_;  // bit per member: always called or filled
    size_t filled_ = 0;
    size_t always_ = 0;
};

}  // namespace vh::ecs
