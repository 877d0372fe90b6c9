/*
 * Carries out component changes on an entity and reports them to its context. Each change follows
 * one order: check, write the slot, let the context tell the groups, and only then give the old
 * instance back to the pool. Groups therefore see the new state of the entity while the outgoing
 * instance still holds its values. Destroy builds on the same steps and ends by dropping the
 * context's hold, which may make the object reusable.
 */
#include "ecs/entity.h"

#include "ecs/context.h"

namespace vh::ecs {

// A negative index turns into a huge size_t, so it too falls through to the plain number.
std::string Entity::componentName(int index) const {
    const auto& names = context_->contextInfo().componentNames;
    if (static_cast<size_t>(index) < names.size()) return names[static_cast<size_t>(index)];
    return std::to_string(index);
}

// GetComponent also ends up here for an index out of range; checkIndex then throws the range error
// instead.
void Entity::throwAbsent(const char* operation, int index) const {
    checkIndex(index);
    throw EcsError(std::string(operation) + " of absent component " + componentName(index) + " on " +
                   ToString());
}

void Entity::throwBadIndex(int index) const {
    throw EcsError("component index " + std::to_string(index) + " out of range for " + context_->name() +
                   " (" + std::to_string(slots_.size()) + " components)");
}

// The match is exact, so a class derived from the expected one fails. An empty list or a null
// entry turns the check off.
void Entity::checkType(int index, const std::type_info& type) const {
    const auto& types = context_->contextInfo().componentTypes;
    if (types.empty()) return;
    const std::type_info* expected = types[static_cast<size_t>(index)];
    if (expected != nullptr && *expected != type) {
        throw EcsError("component " + componentName(index) + " created with the wrong type");
    }
}

// checkWritable has one failure path for two causes: a bad index is reported by checkIndex, which
// leaves a destroyed entity as the cause below.
void Entity::throwNotWritable(const char* operation, int index) const {
    checkIndex(index);
    throw EcsError(std::string(operation) + " of " + componentName(index) + " on destroyed entity Entity_" +
                   std::to_string(creationIndex_));
}

void Entity::AddComponent(int index, IComponent* component) {
    checkWritable("add", index);
    context_->checkNotDispatching("add");
    if (component == nullptr) throw EcsError("add of a null component " + componentName(index));
    auto& slot = slots_[static_cast<size_t>(index)];
    if (slot != nullptr)
        throw EcsError("add of present component " + componentName(index) + " on " + ToString());
    slot = component;
    context_->componentAdded(*this, index, component);
}

void Entity::ReplaceComponent(int index, IComponent* component) {
    checkWritable("replace", index);
    context_->checkNotDispatching("replace");
    if (component == nullptr) throw EcsError("replace with a null component " + componentName(index));
    auto& slot = slots_[static_cast<size_t>(index)];
    IComponent* previous = slot;
    if (previous == nullptr) {
        slot = component;
        context_->componentAdded(*this, index, component);
        return;
    }
    slot = component;
    context_->componentReplaced(*this, index, previous, component);
    // Pooling waits until the observers have read the old values, as a pooled instance can be
    // handed out and overwritten. When the stored instance itself was passed in, pooling it would
    // leave it both in use and spare.
    if (previous != component) pools_->push(index, previous);
}

void Entity::RemoveComponent(int index) {
    checkWritable("remove", index);
    context_->checkNotDispatching("remove");
    IComponent* previous = slots_[static_cast<size_t>(index)];
    if (previous == nullptr) throwAbsent("remove", index);
    slots_[static_cast<size_t>(index)] = nullptr;
    context_->componentRemoved(*this, index, previous);
    pools_->push(index, previous);
}

// Does not go through RemoveComponent, which would throw here when Destroy calls with enabled_
// already false. Components go one at a time: with 1 and 4 present, groups hear of 1 leaving while
// 4 is still in its slot.
void Entity::RemoveAllComponents() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        IComponent* previous = slots_[i];
        if (previous == nullptr) continue;
        slots_[i] = nullptr;
        context_->componentRemoved(*this, static_cast<int>(i), previous);
        pools_->push(static_cast<int>(i), previous);
    }
}

void Entity::Destroy() {
    if (!enabled_) throw EcsError("destroy of destroyed entity Entity_" + std::to_string(creationIndex_));
    context_->checkNotDispatching("destroy");
    // Off the live list first, so a group created during the removals below is not filled with
    // this entity.
    context_->entityDestroying(*this);
    enabled_ = false;
    RemoveAllComponents();
    // Must come last: if no one else retains the entity, this queues it for reuse, which requires
    // it to be disabled and its slots to be empty.
    Release(context_);
}

void Entity::Retain(const void* owner) {
    if (!owners_.insert(owner)) throwRetainedTwice();
}

void Entity::throwRetainedTwice() const {
    throw EcsError("Entity_" + std::to_string(creationIndex_) + " is already retained by this owner");
}

void Entity::throwNotRetained() const {
    throw EcsError("Entity_" + std::to_string(creationIndex_) + " is not retained by this owner");
}

// Reached from Release once the owner list is empty; a still enabled entity is not recycled by the
// context.
void Entity::releasedByAll() {
    context_->entityReleased(*this);
}

// With the default text forms, entity 7 holding Position and Health gives "Entity_7(Position,
// Health)", and "Entity_7()" when it holds nothing.
std::string Entity::ToString() const {
    std::string out = "Entity_" + std::to_string(creationIndex_) + "(";
    bool first = true;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i] == nullptr) continue;
        if (!first) out += ", ";
        first = false;
        slots_[i]->appendText(out, componentName(static_cast<int>(i)));
    }
    out += ")";
    return out;
}

}  // namespace vh::ecs
