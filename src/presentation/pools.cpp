/*
 * Keeps deactivated scene objects for reuse and makes a new one when no stored one is fit. Put
 * stores an object and Get hands it back, until destroy() ends the storing and later returns are
 * destroyed instead.
 */
#include "presentation/pools.h"

#include "engine/scene.h"
#include "platform/log.h"

namespace vh::presentation {

namespace detail {
void logPoolError(const char* what) {
    Log::error(what);
}

bool goingAway(const GameObject& object) {
    // The parents count as well: a child not marked itself still goes with a marked parent.
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (o->destroying()) return true;
    }
    return false;
}
}  // namespace detail

namespace {
bool usable(const ObjectHandle& h) {
    const GameObject* o = h.get();
    return o && !detail::goingAway(*o);
}
}  // namespace

GameObject* PoolGameObject::Get() {
    while (!_items.empty()) {
        const ObjectHandle h = _items.pop();
        // Dropped for good, as it was already popped; the search goes on with the next oldest.
        if (!usable(h)) continue;
        h->setActive(true);
        return h.get();
    }
    GameObject* object = createFn ? createFn() : nullptr;
    if (!object) {
        Log::error("pool could not make an object");
        return nullptr;
    }
    object->setActive(true);
    return object;
}

void PoolGameObject::Put(GameObject* object) {
    if (!object || !object->alive()) {
        Log::error("pool put of a destroyed object");
        return;
    }
    if (destroyed_) {
        object->scene().destroy(object);
        return;
    }
    object->setActive(false);
    _items.push(ObjectHandle(object));
}

void PoolGameObject::destroy() {
    // From here on Put destroys what it is given.
    destroyed_ = true;
    while (!_items.empty()) {
        if (GameObject* o = _items.pop().get()) o->scene().destroy(o);
    }
}

}  // namespace vh::presentation
