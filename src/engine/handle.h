#pragma once
// Weak references to scene objects and components. A handle is {index, generation} into one
// process-wide table; when the object goes away its slot's generation moves on, so every handle
// taken before reads as none instead of pointing at freed memory. Main thread only.
#include <cstdint>

namespace vh {

class Tracked;

namespace detail {
uint32_t acquireSlot(Tracked* object);
void releaseSlot(uint32_t index);
Tracked* lookupSlot(uint32_t index, uint32_t generation);
uint32_t slotGeneration(uint32_t index);
}  // namespace detail

// Base of everything a handle may point at.
class Tracked {
  public:
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    uint32_t slotIndex() const { return index_; }
    uint32_t slotGeneration() const { return generation_; }
    // False once the object was destroyed (its memory may live on until the end of the frame).
    bool alive() const { return tracked_; }

  protected:
    Tracked() : index_(detail::acquireSlot(this)), generation_(detail::slotGeneration(index_)) {}
    ~Tracked() { untrack(); }
    // Makes every handle taken so far read as none, while the object stays reachable through
    // handles taken from now on (for objects that are reused in place of a new one).
    void renew() {
        if (!tracked_) return;
        detail::releaseSlot(index_);
        index_ = detail::acquireSlot(this);
        generation_ = detail::slotGeneration(index_);
    }
    // Makes every handle read as none from now on.
    void untrack() {
        if (tracked_) {
            tracked_ = false;
            detail::releaseSlot(index_);
        }
    }

  private:
    uint32_t index_;
    uint32_t generation_;
    bool tracked_ = true;
};

template <typename T>
class Handle {
  public:
    Handle() = default;
    Handle(const T* object) {  // NOLINT: implicit on purpose, taking a handle is routine
        if (object && object->alive()) {
            index_ = object->slotIndex();
            generation_ = object->slotGeneration();
        }
    }

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(detail::lookupSlot(index_, generation_));
    }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool isNone() const { return get() == nullptr; }

    friend bool operator==(const Handle& a, const Handle& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

  private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 is never a live generation
};

}  // namespace vh
