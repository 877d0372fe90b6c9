#pragma once
// A group: the live entities of one context that match one matcher, kept up to date in the same
// call as every component change. Members sit in a dense array (removal swaps the last member into
// the hole), so the order is deterministic and iteration is a plain array walk.
#include <cstdint>
#include <string>
#include <vector>

#include "ecs/component.h"
#include "ecs/ecs_error.h"
#include "ecs/entity.h"
#include "ecs/matcher.h"

namespace vh::ecs {

class Context;
class Entity;
class Group;

enum class GroupEvent { Added, Removed, AddedOrRemoved };

// Receives a group's changes. For a replaced component of a member the order is: removed (old),
// added (new), updated (old, new).
class GroupObserver {
  public:
    virtual ~GroupObserver() = default;
    virtual void onEntityAdded(Group&, Entity&, int /*index*/, IComponent* /*component*/) {}
    virtual void onEntityRemoved(Group&, Entity&, int /*index*/, IComponent* /*component*/) {}
    virtual void onEntityUpdated(Group&, Entity&, int /*index*/, IComponent* /*previous*/,
                                 IComponent* /*next*/) {}
    // The group goes with its context; the observer must forget it (and its entities) silently.
    virtual void onGroupDestroyed(Group&) {}
};

class Group {
  public:
    Group(Context& context, const Matcher& matcher);
    ~Group();
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    const Matcher& matcher() const { return matcher_; }
    Context& context() const { return *context_; }
    size_t count() const { return entities_.size(); }
    bool ContainsEntity(const Entity& entity) const;

    // A copy of the members: safe to hold while entities change.
    std::vector<Entity*> GetEntities() const { return entities_; }
    // Empties the list, then fills it with the members (no allocation once the list has grown).
    template <class E = Entity>
    void GetEntities(std::vector<E*>& out) const {
        out.clear();
        out.reserve(entities_.size());
        for (Entity* e : entities_) out.push_back(static_cast<E*>(e));
    }
    // None when empty, the member when there is exactly one; fails when there are more.
    Entity* GetSingleEntity() const {
        const size_t n = entities_.size();
        if (n > 1) throwNotSingle();
        return n == 0 ? nullptr : entities_.front();
    }
    template <class E>
    E* GetSingleEntity() const {
        return static_cast<E*>(GetSingleEntity());
    }

    // Live enumeration. Changing the group while enumerating is a caller fault; debug builds
    // detect it and throw. Callers that change entities while walking use a snapshot.
    class Iterator {
      public:
        Iterator(const Group* group, size_t at) : group_(group), at_(at), version_(group->version_) {}
        Entity* operator*() const {
            check();
            return group_->entities_[at_];
        }
        Iterator& operator++() {
            check();
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

      private:
        void check() const {
#ifndef NDEBUG
            if (group_->version_ != version_) throw EcsError("group changed while being enumerated");
#endif
        }
        const Group* group_;
        size_t at_;
        [[maybe_unused]] uint64_t version_;  // read by the debug check only
    };
    Iterator begin() const {
        return Iterator(this, 0);
    }
    Iterator end() const {
        return Iterator(this, entities_.size());
    }

    // What an observer wants to hear; a replacement costs nothing for observers that ignore a part.
    // kReplacementAsUpdate: hear a replacement only as onEntityUpdated (for observers whose books
    // come out the same either way and can skip the removal and refiling).
    static constexpr unsigned kAdded = 1, kRemoved = 2, kUpdated = 4, kAll = 7, kReplacementAsUpdate = 8;

    // Observers are called in the order they were added. Removal during a notification is safe.
    void addObserver(GroupObserver* observer, unsigned events = kAll);
    void removeObserver(GroupObserver* observer);
    size_t observerCount() const;

    std::string ToString() const {
        return "Group(" + matcher_.ToString() + ")";
    }

  private:
    friend class Context;

    // Called by the context for every change of a component this group's matcher names.
    void handleEntitySilently(Entity& e);
    void handleEntity(Entity& e, int index, IComponent* component);
    // A replacement that no observer hears costs a flag test; a member's is told out of line.
    void updateEntity(Entity& e, int index, IComponent* previous, IComponent* next) {
        if (replacePasses_ != 0 && isMember(e)) notifyReplaced(e, index, previous, next);
    }
    void notifyReplaced(Entity& e, int index, IComponent* previous, IComponent* next);
    [[noreturn]] void throwNotSingle() const;
    // Membership change only, no notification; true when something changed.
    bool isMember(const Entity& e) const {
        const auto id = static_cast<size_t>(e.objectId());
        return id < position_.size() && position_[id] >= 0;
    }
    bool addSilently(Entity& e);
    bool removeSilently(Entity& e);
    void compactObservers();
    // Which of the three passes of a replacement some observer wants.
    static constexpr unsigned kPassRemoved = 1, kPassAdded = 2, kPassUpdated = 4;
    static unsigned passesOf(unsigned events) {
        return ((events & (kRemoved | kReplacementAsUpdate)) == kRemoved ? kPassRemoved : 0u) |
               ((events & (kAdded | kReplacementAsUpdate)) == kAdded ? kPassAdded : 0u) |
               ((events & (kUpdated | kReplacementAsUpdate)) != 0 ? kPassUpdated : 0u);
    }
    void recountPasses();

    Context* context_;
    Matcher matcher_;
    std::vector<Entity*> entities_;
    std::vector<int32_t> position_;  // by Entity::objectId(); -1 when not a member
    struct ObserverEntry {
        GroupObserver* observer;
        unsigned events;
    };
    std::vector<ObserverEntry> observers_;
    int dispatching_ = 0;
    bool observersDirty_ = false;
    unsigned replacePasses_ = 0;
    uint64_t version_ = 0;
};

}  // namespace vh::ecs
