#pragma once
// Telling the components of one object that implement a handler interface. Handlers may add,
// remove or destroy components while they are told, so the list is taken first and each entry is
// looked up again before its turn.
#include <vector>

#include "engine/game_object.h"
#include "engine/handle.h"

namespace vh {

template <typename Handler, typename Call>
void forEachHandler(GameObject* target, bool evenInactive, Call call) {
    if (!target || !target->alive()) return;
    std::vector<Handle<Component>> handlers;
    for (const auto& c : target->components()) {
        if (dynamic_cast<Handler*>(c.get())) handlers.emplace_back(c.get());
    }
    for (const Handle<Component>& h : handlers) {
        Component* c = h.get();
        if (!c || (!evenInactive && !c->isActiveAndEnabled())) continue;
        call(*dynamic_cast<Handler*>(c));
    }
}

}  // namespace vh
