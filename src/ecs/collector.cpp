#include "ecs/collector.h"

#include <algorithm>

#include "ecs/entity.h"

namespace vh::ecs {

Collector::Collector(Group& group, GroupEvent event) : Collector(std::vector<Trigger>{{&group, event}}) {}

Collector::Collector(std::vector<Trigger> triggers) : triggers_(std::move(triggers)) {
    if (triggers_.empty()) throw EcsError("collector without triggers");
    for (const Trigger& t : triggers_) {
        if (t.group == nullptr) continue;
        const Context* c = &t.group->context();
        if (flagged_ == nullptr) {
            flagged_ = c;
        } else if (flagged_ != c) {
            flagged_ = nullptr;
            break;
        }
    }
    Activate();
}

Collector::~Collector() {
    Deactivate();
}

void Collector::Activate() {
    if (active_) return;
    active_ = true;
    for (const Trigger& t : triggers_) {
        if (t.group == nullptr) continue;
        const unsigned events = t.event == GroupEvent::Added     ? Group::kAdded
                                : t.event == GroupEvent::Removed ? Group::kRemoved
                                                                 : Group::kAdded | Group::kRemoved;
        t.group->addObserver(this, events);
    }
}

void Collector::Deactivate() {
    if (active_) {
        active_ = false;
        for (const Trigger& t : triggers_) {
            if (t.group != nullptr) t.group->removeObserver(this);
        }
    }
    ClearCollectedEntities();
}

void Collector::ClearCollectedEntities() {
    if (collected_.empty()) return;
    if (board_ != nullptr) board_->empty(slot_);
    // Released in place: a release at most hands the object back to its context's spares, which
    // calls nobody, so nothing can read or refill the list before it is emptied.
    for (Entity* e : collected_) {
        if (&e->context() == flagged_) held_[static_cast<size_t>(e->objectId())] = 0;
        e->Release(this);
    }
    collected_.clear();
}

// Each trigger subscribed only to the events it wants, so every call here is one to collect.
void Collector::onEntityAdded(Group&, Entity& e, int, IComponent*) {
    collect(e);
}
void Collector::onEntityRemoved(Group&, Entity& e, int, IComponent*) {
    collect(e);
}

void Collector::onGroupDestroyed(Group& g) {
    // The group's context is being freed with its entities: forget them without releasing.
    Context* dying = &g.context();
    collected_.erase(std::remove_if(collected_.begin(), collected_.end(),
                                    [dying](Entity* e) { return &e->context() == dying; }),
                     collected_.end());
    if (collected_.empty() && board_ != nullptr) board_->empty(slot_);
    if (dying == flagged_) {
        held_.clear();
        flagged_ = nullptr;
    }
    for (Trigger& t : triggers_) {
        if (t.group == &g) t.group = nullptr;
    }
}

}  // namespace vh::ecs
