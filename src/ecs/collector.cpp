#include "ecs/collector.h"

#include <algorithm>

#include "ecs/entity.h"

namespace vh::ecs {

Collector::Collector(Group& group, GroupEvent event) : Collector(std::vector<Trigger>{{&group, event}}) {}

Collector::Collector(std::vector<Trigger> triggers) : triggers_(std::move(triggers)) {
    if (triggers_.empty()) throw EcsError("collector without triggers");
    Activate();
}

Collector::~Collector() { Deactivate(); }

void Collector::Activate() {
    if (active_) return;
    active_ = true;
    for (const Trigger& t : triggers_) {
        if (t.group != nullptr) t.group->addObserver(this);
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
    // Swap out first: a release may recycle the entity, and nothing may see a half-cleared list.
    std::vector<Entity*> held;
    held.swap(collected_);
    for (Entity* e : held) e->Release(this);
    held.clear();
    if (collected_.empty()) collected_.swap(held);  // keep the grown capacity
}

bool Collector::wants(const Group& g, GroupEvent event) const {
    for (const Trigger& t : triggers_) {
        if (t.group == &g && (t.event == event || t.event == GroupEvent::AddedOrRemoved)) return true;
    }
    return false;
}

void Collector::collect(Entity& e) {
    if (e.TryRetain(this)) collected_.push_back(&e);
}

void Collector::onEntityAdded(Group& g, Entity& e, int, IComponent*) {
    if (wants(g, GroupEvent::Added)) collect(e);
}

void Collector::onEntityRemoved(Group& g, Entity& e, int, IComponent*) {
    if (wants(g, GroupEvent::Removed)) collect(e);
}

void Collector::onGroupDestroyed(Group& g) {
    // The group's context is being freed with its entities: forget them without releasing.
    Context* dying = &g.context();
    collected_.erase(std::remove_if(collected_.begin(), collected_.end(),
                                    [dying](Entity* e) { return &e->context() == dying; }),
                     collected_.end());
    for (Trigger& t : triggers_) {
        if (t.group == &g) t.group = nullptr;
    }
}

}  // namespace vh::ecs
