#pragma once
// A collector gathers the entities that meet its triggers (a group plus added, removed or both),
// each once, in the order first collected, and retains them until cleared, so a collected entity
// stays a valid, unrecycled object even if it is destroyed meanwhile.
#include <cstdint>
#include <utility>
#include <vector>

#include "ecs/entity.h"
#include "ecs/fill_board.h"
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

    // From now on the collector marks its slot on the board filled while it holds anything and
    // idle while it holds nothing. The board must outlive the collector.
    void attach(FillBoard& board, size_t slot) {
        board_ = &board;
        slot_ = slot;
    }

  private:
    // The held flags answer "already collected?" in constant time for the entities of the
    // triggers' one context; a collector over several contexts asks the entity's owners.
    void collect(Entity& e) {
        if (&e.context() == flagged_) {
            const auto id = static_cast<size_t>(e.objectId());
            if (id >= held_.size()) {
                held_.resize(id + 1, 0);
            } else if (held_[id]) {
                return;
            }
            held_[id] = 1;
            // Not held, so the collector is not among the owners.
            e.RetainNew(this);
            push(e);
        } else if (e.TryRetain(this)) {
            push(e);
        }
    }
    void push(Entity& e) {
        if (collected_.empty() && board_ != nullptr) board_->fill(slot_);
        collected_.push_back(&e);
    }
    void onEntityAdded(Group& g, Entity& e, int, IComponent*) override;
    void onEntityRemoved(Group& g, Entity& e, int, IComponent*) override;
    void onGroupDestroyed(Group& g) override;

    std::vector<Trigger> triggers_;
    std::vector<Entity*> collected_;
    const Context* flagged_ = nullptr;  // the context whose entities the flags are kept for
    std::vector<uint8_t> held_;         // by Entity::objectId(): collected and retained
    FillBoard* board_ = nullptr;
    size_t slot_ = 0;
    bool active_ = false;
};

}  // namespace vh::ecs
