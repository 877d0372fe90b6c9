#include "model/remove_events_systems.h"

#include "model/contexts.h"

namespace vh {

namespace {

// A listener of an earlier entity's destruction may already have destroyed a later one.
template <class E>
void destroyAll(std::vector<E*>& entities) {
    for (E* e : entities) {
        if (e->isEnabled()) e->Destroy();
    }
}

}  // namespace

RemoveEventsSystem::RemoveEventsSystem(Contexts& contexts)
    : ReactiveSystem(contexts.game(), GameMatcher::Event()) {}

void RemoveEventsSystem::Execute(std::vector<GameEntity*>& entities) {
    destroyAll(entities);
}

RemoveEventsSystemOther::RemoveEventsSystemOther(Contexts& contexts)
    : ReactiveSystem(contexts.other(), OtherMatcher::Event()) {}

void RemoveEventsSystemOther::Execute(std::vector<OtherEntity*>& entities) {
    destroyAll(entities);
}

}  // namespace vh
