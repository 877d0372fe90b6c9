#pragma once
// A reference to an entity that does not own it: the object plus the life of it that was referred
// to. It reads as none once that entity is destroyed, so an object recycled for a new entity is
// never mistaken for the old one. Like every pointer into a context, it must not be read after its
// context is freed.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vh::ecs {

template <class E>
class EntityRef {
  public:
    EntityRef() = default;
    EntityRef(std::nullptr_t) {}
    EntityRef(E* entity) : entity_(entity), generation_(entity != nullptr ? entity->generation() : 0) {}
    EntityRef(E& entity) : EntityRef(&entity) {}

    // The entity while it is alive and still the one referred to; else none.
    E* get() const {
        if (entity_ == nullptr || !entity_->isEnabled() || entity_->generation() != generation_)
            return nullptr;
        return entity_;
    }
    explicit operator bool() const { return get() != nullptr; }
    E* operator->() const { return get(); }

    // Equal when taken from the same life of the same object (two stale references to different
    // entities stay different).
    friend bool operator==(const EntityRef& a, const EntityRef& b) {
        return a.entity_ == b.entity_ && a.generation_ == b.generation_;
    }
    size_t hash() const {
        return std::hash<const void*>{}(entity_) ^ (size_t{generation_} * 0x9e3779b97f4a7c15ull);
    }

  private:
    E* entity_ = nullptr;
    uint32_t generation_ = 0;
};

}  // namespace vh::ecs
