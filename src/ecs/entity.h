#pragma once
// An entity: a creation index, one component slot per index of its context, and the set of owners
// that keep the object from being recycled. Typed entity classes derive from it and add only named
// accessors; every operation here addresses components by their constant index.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ecs/component.h"
#include "ecs/ecs_error.h"
#include "ecs/owner_list.h"

namespace vh::ecs {

class Context;

class Entity {
  public:
    Entity() = default;
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    int creationIndex() const { return creationIndex_; }
    // False once destroyed (also while owners still keep the object).
    bool isEnabled() const { return enabled_; }
    Context& context() const { return *context_; }
    int totalComponents() const { return static_cast<int>(slots_.size()); }

    bool HasComponent(int index) const {
        return static_cast<size_t>(index) < slots_.size() && slots_[static_cast<size_t>(index)] != nullptr;
    }
    // Throws when the component is absent.
    IComponent* GetComponent(int index) const {
        if (!HasComponent(index)) throwAbsent("get", index);
        return slots_[static_cast<size_t>(index)];
    }
    IComponent* GetComponentOrNull(int index) const {
        return HasComponent(index) ? slots_[static_cast<size_t>(index)] : nullptr;
    }
    template <class T>
    const T& Get(int index) const {
        return static_cast<const T&>(*GetComponent(index));
    }

    // A spare instance from the context's pool for this index, or a new one. Every field must be
    // set afterwards: a recycled instance still holds the values of its previous use.
    template <class T>
    T* CreateComponent(int index) {
        checkIndex(index);
#ifndef NDEBUG
        checkType(index, typeid(T));
#endif
        IComponent* c = pools_->pop(index);
        if (c == nullptr) c = pools_->adopt(std::make_unique<T>());
        return static_cast<T*>(c);
    }

    // Fails when a component is present at the index or the entity is destroyed.
    void AddComponent(int index, IComponent* component);
    // Absent: behaves as AddComponent. Present: stores the new instance, notifies the replacement
    // with the old and the new instance and only then returns the old one to the pool; handed the
    // stored instance, it only notifies. Values are never compared.
    void ReplaceComponent(int index, IComponent* component);
    // Fails when absent or destroyed; the removed instance returns to the pool after notifying.
    void RemoveComponent(int index);
    // Flag write: nothing when the state already is v, else add a pooled instance or remove.
    template <class T>
    void SetFlag(int index, bool v) {
        if (HasComponent(index) == v) return;
        if (v) {
            AddComponent(index, CreateComponent<T>(index));
        } else {
            RemoveComponent(index);
        }
    }
    // Every component, in index order, each with its removed notification.
    void RemoveAllComponents();

    // Leaves the live entities, removes every component in index order (each notified) and drops
    // the context's hold. The object is recycled once no owner retains it. Fails when destroyed.
    void Destroy();

    // Owner-tracked: retaining twice with one owner, or releasing with a non-owner, fails.
    void Retain(const void* owner);
    void Release(const void* owner) {
        if (!owners_.erase(owner)) throwNotRetained();
        if (owners_.empty()) releasedByAll();
    }
    // Retain for an owner that keeps its own record of what it holds and knows it does not hold
    // this entity: skips the search of the owners (debug builds still check).
    void RetainNew(const void* owner) {
#ifndef NDEBUG
        if (owners_.contains(owner)) throwRetainedTwice();
#endif
        owners_.insertNew(owner);
    }
    // Retains unless already retained by the owner; the result says whether it did.
    bool TryRetain(const void* owner) {
        return owners_.insert(owner);
    }
    bool isRetainedBy(const void* owner) const {
        return owners_.contains(owner);
    }
    int retainCount() const {
        return static_cast<int>(owners_.size());
    }

    // "Entity_" + creation index + "(" + component text forms joined by ", " + ")".
    std::string ToString() const;

    // Dense number of the object inside its context; kept when the object is reused.
    int objectId() const {
        return objectId_;
    }
    // Counts the lives of the object: a reused object never repeats one, even after a context
    // reset has restarted the creation indices.
    uint32_t generation() const {
        return generation_;
    }

  private:
    friend class Context;

    void checkIndex(int index) const {
        if (static_cast<size_t>(index) >= slots_.size()) throwBadIndex(index);
    }
    void checkType(int index, const std::type_info& type) const;
    void checkWritable(const char* operation, int index) const {
        if (static_cast<size_t>(index) >= slots_.size() || !enabled_) throwNotWritable(operation, index);
    }
    [[noreturn]] void throwNotWritable(const char* operation, int index) const;
    [[noreturn]] void throwAbsent(const char* operation, int index) const;
    [[noreturn]] void throwBadIndex(int index) const;
    [[noreturn]] void throwRetainedTwice() const;
    [[noreturn]] void throwNotRetained() const;
    // The last owner let go: the context may recycle the object.
    void releasedByAll();
    std::string componentName(int index) const;

    Context* context_ = nullptr;
    ComponentPools* pools_ = nullptr;
    std::vector<IComponent*> slots_;
    OwnerList owners_;
    int creationIndex_ = 0;
    int objectId_ = 0;
    uint32_t generation_ = 0;
    bool enabled_ = false;
};

}  // namespace vh::ecs
