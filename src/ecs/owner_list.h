#pragma once
// The set of objects that currently retain an entity. An entity is held by its context and by a
// handful of collectors, indices and links, so a short inline array beats a hash set; it spills to
// the heap only past that.
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace vh::ecs {

class OwnerList {
  public:
    bool contains(const void* owner) const {
        for (size_t i = 0; i < inlineCount_; ++i) {
            if (inline_[i] == owner) return true;
        }
        return std::find(spill_.begin(), spill_.end(), owner) != spill_.end();
    }
    // False when the owner is already present.
    bool insert(const void* owner) {
        if (contains(owner)) return false;
        insertNew(owner);
        return true;
    }
    // For an owner the caller knows to be absent: no search.
    void insertNew(const void* owner) {
        if (inlineCount_ < inline_.size()) {
            inline_[inlineCount_++] = owner;
        } else {
            spill_.push_back(owner);
        }
    }
    // False when the owner is not present. Owners mostly let go in the reverse order of taking
    // hold (a collector or a run holds an entity for less than its context does), so the search
    // starts at the newest.
    bool erase(const void* owner) {
        for (size_t i = inlineCount_; i-- > 0;) {
            if (inline_[i] == owner) {
                inline_[i] = inline_[--inlineCount_];
                if (!spill_.empty()) {
                    inline_[inlineCount_++] = spill_.back();
                    spill_.pop_back();
                }
                return true;
            }
        }
        auto it = std::find(spill_.begin(), spill_.end(), owner);
        if (it == spill_.end()) return false;
        *it = spill_.back();
        spill_.pop_back();
        return true;
    }
    size_t size() const { return inlineCount_ + spill_.size(); }
    bool empty() const { return size() == 0; }

  private:
    std::array<const void*, 6> inline_{};
    size_t inlineCount_ = 0;
    std::vector<const void*> spill_;
};

}  // namespace vh::ecs
