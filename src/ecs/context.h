#pragma once
// A context: the entities of one kind, their component pools, the groups over them and the entity
// indices by name. It owns every entity object and component instance it ever made; destroyed
// entities are recycled once nobody retains them, and nothing is freed before the context goes.
// Its destructor is silent: no entity is destroyed and no observer hears a change.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "ecs/collector.h"
#include "ecs/component.h"
#include "ecs/entity.h"
#include "ecs/entity_index.h"
#include "ecs/group.h"
#include "ecs/matcher.h"

namespace vh::ecs {

struct ContextInfo {
    std::string name;
    // One name per component index (the class name without "Component").
    std::vector<std::string> componentNames;
    // One type per component index, or empty; when given, debug builds check that components are
    // created with the type of their index.
    std::vector<const std::type_info*> componentTypes;
};

using EntityFactory = std::function<std::unique_ptr<Entity>()>;

class Context {
  public:
    // Fails when the names list (or a non-empty types list) does not have totalComponents entries.
    Context(int totalComponents, int startCreationIndex, ContextInfo info, EntityFactory factory);
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const std::string& name() const { return info_.name; }
    std::string ToString() const { return info_.name; }
    const ContextInfo& contextInfo() const { return info_; }
    int totalComponents() const { return totalComponents_; }
    // The index the next created entity gets.
    int creationIndex() const { return creationIndex_; }

    // An enabled entity, every slot empty, the next creation index, retained by the context.
    Entity& CreateEntity();
    bool HasEntity(const Entity& entity) const;
    size_t count() const { return entities_.size(); }
    // The live entities (destroyed ones are gone at once, even while retained).
    std::vector<Entity*> GetEntities() const { return entities_; }
    void DestroyAllEntities();
    // Destroys every entity (with notifications), then restarts the creation index.
    void Reset();
    void ResetCreationIndex() { creationIndex_ = startCreationIndex_; }

    // One group per distinct matcher, created on first request with the live matching entities.
    Group& GetGroup(const Matcher& matcher);
    size_t groupCount() const { return groupList_.size(); }

    std::unique_ptr<Collector> CreateCollector(const Matcher& matcher, GroupEvent event = GroupEvent::Added) {
        return std::make_unique<Collector>(GetGroup(matcher), event);
    }

    // Fails for a name already present.
    void AddEntityIndex(std::unique_ptr<IEntityIndex> index);
    // Fails for a name never added.
    IEntityIndex& GetEntityIndex(std::string_view name) const;
    template <class I>
    I& GetEntityIndex(std::string_view name) const {
        auto* typed = dynamic_cast<I*>(&GetEntityIndex(name));
        if (typed == nullptr) throw EcsError("entity index " + std::string(name) + " has another key type");
        return *typed;
    }

    ComponentPools& componentPools() { return pools_; }
    size_t reusableEntityCount() const { return reusable_.size(); }
    size_t entityObjectCount() const { return objects_.size(); }

  private:
    friend class Entity;

    struct DispatchGuard {
        int& depth;
        explicit DispatchGuard(int& d) : depth(d) { ++depth; }
        ~DispatchGuard() { --depth; }
    };
    // Groups created by an observer during a dispatch were filled with the current state, so only
    // the groups present when the change began are told.
    void componentAdded(Entity& e, int index, IComponent* c) {
        const auto& groups = groupsForIndex_[static_cast<size_t>(index)];
        const size_t n = groups.size();
        DispatchGuard guard(dispatching_);
        for (size_t i = 0; i < n; ++i) groups[i]->handleEntity(e, index, c);
    }
    void componentReplaced(Entity& e, int index, IComponent* previous, IComponent* next) {
        const auto& groups = groupsForIndex_[static_cast<size_t>(index)];
        const size_t n = groups.size();
        DispatchGuard guard(dispatching_);
        for (size_t i = 0; i < n; ++i) groups[i]->updateEntity(e, index, previous, next);
    }
    // Group observers (collectors, indices) keep books; one that changed an entity while the
    // others are still being told would leave them filing stale instances.
    void checkNotDispatching(const char* operation) const {
        if (dispatching_ != 0) throwDispatching(operation);
    }
    [[noreturn]] void throwDispatching(const char* operation) const;
    void componentRemoved(Entity& e, int index, IComponent* c) { componentAdded(e, index, c); }
    void entityDestroying(Entity& e);
    void entityReleased(Entity& e);

    int totalComponents_;
    int startCreationIndex_;
    int creationIndex_;
    ContextInfo info_;
    EntityFactory factory_;
    ComponentPools pools_;

    std::vector<std::unique_ptr<Entity>> objects_;  // by objectId
    std::vector<Entity*> entities_;                 // live, dense
    std::vector<int32_t> livePosition_;             // by objectId; -1 when not live
    std::vector<Entity*> reusable_;

    std::unordered_map<Matcher, Group*, MatcherHash> groups_;
    std::vector<std::unique_ptr<Group>> groupList_;    // creation order
    std::vector<std::vector<Group*>> groupsForIndex_;  // creation order per component index
    std::vector<std::unique_ptr<IEntityIndex>> indices_;
    bool disposing_ = false;
    int dispatching_ = 0;
};

// A context over one entity class; the generated context classes derive from it.
template <class E>
class TypedContext : public Context {
  public:
    TypedContext(int totalComponents, int startCreationIndex, ContextInfo info)
        : Context(totalComponents, startCreationIndex, std::move(info),
                  [] { return std::make_unique<E>(); }) {}

    E& CreateEntity() { return static_cast<E&>(Context::CreateEntity()); }
    std::vector<E*> GetEntities() const {
        std::vector<E*> out;
        for (Entity* e : Context::GetEntities()) out.push_back(static_cast<E*>(e));
        return out;
    }
};

}  // namespace vh::ecs
