/*
 * Keeps the books that let entity objects be reused and component changes reach just the groups
 * concerned. An object's id indexes both objects_ and livePosition_, while entities_ is a dense
 * list in no lasting order. Destruction takes two steps driven from Entity: entityDestroying drops
 * the object from the live list at once, and entityReleased queues it in reusable_ when its last
 * owner lets go, ready for CreateEntity. GetGroup files a group under each component index of its
 * matcher, and a component change walks the list of its index.
 */
#include "ecs/context.h"

namespace vh::ecs {

// The initializers run before the checks in the body, so a negative count is clamped to 0 here;
// cast to size_t it would ask for a huge vector before the proper error could be thrown.
Context::Context(int totalComponents, int startCreationIndex, ContextInfo info, EntityFactory factory)
    : totalComponents_(totalComponents),
      startCreationIndex_(startCreationIndex),
      creationIndex_(startCreationIndex),
      info_(std::move(info)),
      factory_(std::move(factory)),
      pools_(totalComponents < 0 ? 0 : totalComponents),
      groupsForIndex_(static_cast<size_t>(totalComponents < 0 ? 0 : totalComponents)) {
    if (totalComponents < 0) throw EcsError("context " + info_.name + ": negative component count");
    if (info_.componentNames.size() != static_cast<size_t>(totalComponents)) {
        throw EcsError("context " + info_.name + ": " + std::to_string(info_.componentNames.size()) +
                       " component names for " + std::to_string(totalComponents) + " components");
    }
    if (!info_.componentTypes.empty() &&
        info_.componentTypes.size() != static_cast<size_t>(totalComponents)) {
        throw EcsError("context " + info_.name + ": " + std::to_string(info_.componentTypes.size()) +
                       " component types for " + std::to_string(totalComponents) + " components");
    }
    if (!factory_) throw EcsError("context " + info_.name + ": no entity factory");
}

Context::~Context() {
    // Silent: observers only learn that their groups go, entities are freed as they stand.
    disposing_ = true;
    // Indices go before groups: the destructor of an EntityIndex removes itself from its group,
    // which must still exist then.
    indices_.clear();
    groupsForIndex_.clear();
    groups_.clear();
    while (!groupList_.empty()) groupList_.pop_back();
    entities_.clear();
    reusable_.clear();
    objects_.clear();
}

Entity& Context::CreateEntity() {
    Entity* e;
    if (!reusable_.empty()) {
        // The slots are already empty, because Destroy strips every component before the object
        // can get here.
        e = reusable_.back();
        reusable_.pop_back();
    } else {
        std::unique_ptr<Entity> made = factory_();
        if (!made) throw EcsError("context " + info_.name + ": entity factory returned none");
        made->context_ = this;
        made->pools_ = &pools_;
        made->slots_.assign(static_cast<size_t>(totalComponents_), nullptr);
        // The id is the position the object takes in objects_; livePosition_ grows by one entry
        // alongside, so both stay indexable by it.
        made->objectId_ = static_cast<int>(objects_.size());
        e = made.get();
        objects_.push_back(std::move(made));
        livePosition_.push_back(-1);
    }
    ++e->generation_;
    e->creationIndex_ = creationIndex_++;
    e->enabled_ = true;
    // A new or recycled object: nobody holds it.
    e->RetainNew(this);
    livePosition_[static_cast<size_t>(e->objectId_)] = static_cast<int32_t>(entities_.size());
    entities_.push_back(e);
    return *e;
}

bool Context::HasEntity(const Entity& entity) const {
    // Object ids are dense per context, so another context's entity could match a live id here.
    if (entity.context_ != this) return false;
    return livePosition_[static_cast<size_t>(entity.objectId_)] >= 0;
}

void Context::DestroyAllEntities() {
    // Works on a copy, since each Destroy reorders and shortens entities_.
    const std::vector<Entity*> live = entities_;
    for (Entity* e : live) {
        if (e->isEnabled()) e->Destroy();
    }
}

void Context::Reset() {
    DestroyAllEntities();
    ResetCreationIndex();
}

Group& Context::GetGroup(const Matcher& matcher) {
    auto found = groups_.find(matcher);
    if (found != groups_.end()) return *found->second;
    if (matcher.indices().empty())
        throw EcsError("matcher without component indices in context " + info_.name);
    for (int index : matcher.indices()) {
        if (index < 0 || index >= totalComponents_) {
            throw EcsError("matcher " + matcher.ToString() + " names an index outside context " + info_.name);
        }
    }
    auto group = std::make_unique<Group>(*this, matcher);
    // Filled before it is registered, so the group starts from the current members without
    // reporting them as added.
    for (Entity* e : entities_) group->handleEntitySilently(*e);
    Group* g = group.get();
    groupList_.push_back(std::move(group));
    groups_.emplace(matcher, g);
    // A matcher over indices 2 and 5 is listed under both, so a change of component 3 never visits
    // its group.
    for (int index : matcher.indices()) groupsForIndex_[static_cast<size_t>(index)].push_back(g);
    return *g;
}

void Context::AddEntityIndex(std::unique_ptr<IEntityIndex> index) {
    for (const auto& existing : indices_) {
        if (existing->name() == index->name()) {
            throw EcsError("context " + info_.name + " already has an entity index named " + index->name());
        }
    }
    indices_.push_back(std::move(index));
}

IEntityIndex& Context::GetEntityIndex(std::string_view name) const {
    for (const auto& existing : indices_) {
        if (existing->name() == name) return *existing;
    }
    throw EcsError("context " + info_.name + " has no entity index named " + std::string(name));
}

void Context::throwDispatching(const char* operation) const {
    throw EcsError(std::string(operation) + " inside a group notification of context " + info_.name);
}

void Context::entityDestroying(Entity& e) {
    // Swap with the last, then pop. With A, B, C, D live, destroying B moves D to position 1 and
    // leaves A, D, C. The -1 is written last because the entity may itself be the last one, and
    // the line that records the moved entity's position would then overwrite it.
    auto& pos = livePosition_[static_cast<size_t>(e.objectId_)];
    const auto at = static_cast<size_t>(pos);
    Entity* last = entities_.back();
    entities_[at] = last;
    livePosition_[static_cast<size_t>(last->objectId_)] = static_cast<int32_t>(at);
    entities_.pop_back();
    pos = -1;
}

void Context::entityReleased(Entity& e) {
    // An enabled entity is still live and must not be handed out again; during teardown nothing is
    // queued.
    if (!disposing_ && !e.enabled_) reusable_.push_back(&e);
}

}  // namespace vh::ecs
