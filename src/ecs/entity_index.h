#pragma once
// Non-unique entity indices: the members of one group filed by a key read from the component that
// caused each change. Removal reads the key from the removed instance, so a replacement moves the
// entity from the old key to the new one.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ecs/ecs_error.h"
#include "ecs/entity.h"
#include "ecs/group.h"

namespace vh::ecs {

template <class E, class Key, class Hash, class Equal>
class EntityIndex;

// The entities under one key, in filing order. Owned by its index and kept up to date by it: hold
// a reference to follow later changes, copy entities() before changing entities while walking it
// (debug builds throw when the set changes under a walk).
template <class E>
class EntitySet {
  public:
    size_t size() const { return entities_.size(); }
    bool empty() const { return entities_.empty(); }
    bool contains(const E* e) const {
        return std::find(entities_.begin(), entities_.end(), e) != entities_.end();
    }
    E* operator[](size_t i) const { return entities_[i]; }
    const std::vector<E*>& entities() const { return entities_; }

    class Iterator {
      public:
        Iterator(const EntitySet* set, size_t at) : set_(set), at_(at), version_(set->version_) {}
        E* operator*() const {
            check();
            return set_->entities_[at_];
        }
        Iterator& operator++() {
            check();
            ++at_;
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

      private:
        void check() const {
#ifndef NDEBUG
            if (set_->version_ != version_) throw EcsError("entity set changed while being enumerated");
#endif
        }
        const EntitySet* set_;
        size_t at_;
        [[maybe_unused]] uint64_t version_;  // read by the debug check only
    };
    Iterator begin() const {
        return Iterator(this, 0);
    }
    Iterator end() const {
        return Iterator(this, entities_.size());
    }

  private:
    template <class, class, class, class>
    friend class EntityIndex;

    void insert(E* e) {
        entities_.push_back(e);
        ++version_;
    }
    bool erase(E* e) {
        auto it = std::find(entities_.begin(), entities_.end(), e);
        if (it == entities_.end()) return false;
        entities_.erase(it);
        ++version_;
        return true;
    }

    std::vector<E*> entities_;
    uint64_t version_ = 0;
};

class IEntityIndex {
  public:
    explicit IEntityIndex(std::string name) : name_(std::move(name)) {}
    virtual ~IEntityIndex() = default;
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

template <class E, class Key, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
class EntityIndex final : public IEntityIndex, private GroupObserver {
  public:
    // Reads the key from the component that caused the change; never from the entity.
    using KeyReader = std::function<Key(const IComponent&)>;

    // The group must still be empty: a member filed before the index existed has no component
    // change to read its key from.
    EntityIndex(std::string name, Group& group, KeyReader reader)
        : IEntityIndex(std::move(name)), group_(&group), reader_(std::move(reader)) {
        if (group.count() != 0) {
            throw EcsError("entity index " + this->name() + " needs an empty group, " + group.ToString() +
                           " has " + std::to_string(group.count()));
        }
        group.addObserver(this, Group::kAdded | Group::kRemoved | Group::kReplacementAsUpdate);
    }
    ~EntityIndex() override {
        if (group_ != nullptr) group_->removeObserver(this);
    }

    // The set under the key; an unseen key gets a new empty set that later changes fill.
    const EntitySet<E>& GetEntities(const Key& key) { return sets_[key]; }
    size_t keyCount() const { return sets_.size(); }

  private:
    Key readKey(IComponent* component) const {
        if (component == nullptr)
            throw EcsError("entity index " + name() + ": key reader given no component");
        return reader_(*component);
    }
    void onEntityAdded(Group&, Entity& entity, int, IComponent* component) override {
        sets_[readKey(component)].insert(static_cast<E*>(&entity));
        entity.Retain(this);
    }
    void onEntityRemoved(Group&, Entity& entity, int, IComponent* component) override {
        auto it = sets_.find(readKey(component));
        if (it != sets_.end() && it->second.erase(static_cast<E*>(&entity))) entity.Release(this);
    }
    // A replacement moves the entity from the old key to the new one; it stays retained.
    void onEntityUpdated(Group&, Entity& entity, int, IComponent* previous, IComponent* next) override {
        Key oldKey = readKey(previous);
        Key newKey = readKey(next);
        if (Equal{}(oldKey, newKey)) return;
        auto it = sets_.find(oldKey);
        if (it == sets_.end() || !it->second.erase(static_cast<E*>(&entity))) return;
        sets_[std::move(newKey)].insert(static_cast<E*>(&entity));
    }
    void onGroupDestroyed(Group&) override {
        group_ = nullptr;
        sets_.clear();
    }

    Group* group_;
    KeyReader reader_;
    std::unordered_map<Key, EntitySet<E>, Hash, Equal> sets_;
};

}  // namespace vh::ecs
