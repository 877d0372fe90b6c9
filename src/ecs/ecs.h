#pragma once
// The entity framework under the game model.
//
// How a generated model sits on it (the generator emits only names, indices and field lists):
//   - Components: one struct per component, deriving from IComponent, public fields in declaration
//     order, default-constructible and copyable (event passes copy them). Flags have no fields.
//     A listener component has one field `value` of type ListenerList<IXListener>.
//   - Lookup: per context, constexpr int indices in the sorted order, TotalComponents, the names
//     vector and the types vector (ContextInfo).
//   - Entity class: `class GameEntity : public Entity` with inline accessors that call the
//     index-based operations: `const PositionComponent& position() const { return
//     Get<PositionComponent>(L::Position); }`, `AddPosition(newValue...)` = CreateComponent<T>,
//     set every field, AddComponent; Replace the same with ReplaceComponent; flags through
//     SetFlag<T>; listener lists through AddListener / RemoveListener.
//   - Context class: `class GameContext : public TypedContext<GameEntity>`, constructed with the
//     lookup's count, 0 and ContextInfo; unique accessors use GetGroup(matcher).GetSingleEntity<E>().
//   - Matchers: function-local statics, `Matcher::AllOf({L::Position}).withComponentNames(&names)`.
//   - Indices: `EntityIndex<GameEntity, Point>` added with AddEntityIndex while the groups are empty;
//     the lookups fetch them with GetEntityIndex<I>(name) (and may cache the pointer).
//   - Event systems: a `using` or a thin subclass of AnyAddedEventSystem / AnyRemovedEventSystem /
//     SelfAddedEventSystem handing in the two indices and a captureless delivery lambda.
//   - Features: classes deriving from Systems that Add<T>(...) their systems in order.
//   - References to entities held in components: EntityRef<E>.
//   - Full reload: tear the systems down, drop the scene links, hand the discarded contexts (held
//     by shared_ptr) to Retired and call freeUnreferenced() at a safe point; freeing is silent.
//   - Group observers are the framework's collectors and indices; changing an entity from inside
//     a group notification fails. Listeners run later, in event passes, and may change anything.
#include "ecs/collector.h"
#include "ecs/component.h"
#include "ecs/context.h"
#include "ecs/ecs_error.h"
#include "ecs/entity.h"
#include "ecs/entity_index.h"
#include "ecs/entity_ref.h"
#include "ecs/event_systems.h"
#include "ecs/group.h"
#include "ecs/matcher.h"
#include "ecs/reactive_system.h"
#include "ecs/retired.h"
#include "ecs/scene_link.h"
#include "ecs/systems.h"
