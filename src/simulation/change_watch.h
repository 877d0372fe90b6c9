#pragma once
// Tells a system whether anything it reads changed since it last ran: a version counted up by
// every addition, removal and replacement in the groups of the components it reads, whatever the
// values, plus the step length. A system may skip a step on "unchanged" only when its result is a
// function of those inputs alone and a run on unchanged inputs writes nothing; a run whose own
// writes touch its inputs is then followed by another run, until a run writes nothing.
//
// A plain observer rather than a collector: it holds no entity, so no object is recycled later
// than without it.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "ecs/group.h"

namespace vh {

class ChangeWatch final : private ecs::GroupObserver {
  public:
    // Off: every watched system runs in every step, as if nothing were watched (tests compare).
    static inline bool skipping = true;

    explicit ChangeWatch(std::initializer_list<ecs::Group*> groups);
    ~ChangeWatch() override;
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;

    // True when the system must run in this step: its first run, a change since the previous
    // call that returned true, another step length, or skipping off. Changes from here on count
    // for the next call, so the run's own writes are seen.
    bool needsRun(double stepSeconds);

    uint64_t version() const { return version_; }

  private:
    void onEntityAdded(ecs::Group&, ecs::Entity&, int, ecs::IComponent*) override { ++version_; }
    void onEntityRemoved(ecs::Group&, ecs::Entity&, int, ecs::IComponent*) override { ++version_; }
    void onEntityUpdated(ecs::Group&, ecs::Entity&, int, ecs::IComponent*, ecs::IComponent*) override {
        ++version_;
    }
    void onGroupDestroyed(ecs::Group& g) override;

    std::vector<ecs::Group*> groups_;
    uint64_t version_ = 0;
    uint64_t seen_ = 0;
    double stepSeconds_ = 0.0;
    bool primed_ = false;
    bool blind_ = false;
};

}  // namespace vh
