#pragma once
// A collector gathers the entities that meet its triggers (a group plus added, removed or both),
// each once, in the order first collected, and retains them until cleared, so a collected entity
// stays a valid, unrecycled object even if it is destroyed meanwhile.
#include <utility>
#include <vector>

#include "ecs/entity.h"
#include "ecs/group.h"

namespace vh::ecs {

class Collector final : private GroupObserver {
  public:
    struct Trigger {
        Group* group;
        GroupEvent event;
    };

    // Collects from the moment it is built; members of the group at that time are not collected.
    Collector(Group& group, GroupEvent event);
    explicit Collector(std::vector<Trigger> triggers);
    ~Collector() override;
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    void Activate();
    // Stops collecting and releases what is held.
    void Deactivate();
    void ClearCollectedEntities();
    bool isActive() const { return active_; }

    const std::vector<Entity*>& collectedEntities() const { return collected_; }
    size_t count() const { return collected_.size(); }

  private:
    void collect(Entity& e) {
        if (e.TryRetain(this)) collected_.push_back(&e);
    }
    void onEntityAdded(Group& g, Entity& e, int, IComponent*) override;
    void onEntityRemoved(Group& g, Entity& e, int, IComponent*) override;
    void onGroupDestroyed(Group& g) override;

    std::vector<Trigger> triggers_;
    std::vector<Entity*> collected_;
    bool active_ = false;
};

}  // namespace vh::ecs
