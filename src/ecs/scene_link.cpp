/*
 * Keeps a map from scene object to entity, where the object's address is both key and retain
 * owner, so each entry matches exactly one Retain until Unlink or UnlinkAll releases it.
 */
#include "ecs/scene_link.h"

#include <vector>

namespace vh::ecs {

void SceneLinks::Link(const void* object, Entity& entity) {
    if (object == nullptr) throw EcsError("link of a null scene object");
    if (links_.contains(object)) throw EcsError("scene object is already linked to an entity");
    // The object is the retain owner: two objects may show one entity.
    entity.Retain(object);
    links_.emplace(object, &entity);
}

void SceneLinks::Unlink(const void* object) {
    auto it = links_.find(object);
    if (it == links_.end()) throw EcsError("unlink of a scene object that is not linked");
    Entity* e = it->second;
    // The entry goes before the release, so the map is already up to date if Release runs other
    // code.
    links_.erase(it);
    e->Release(object);
}

Entity* SceneLinks::Find(const void* object) const {
    auto it = links_.find(object);
    return it == links_.end() ? nullptr : it->second;
}

void SceneLinks::UnlinkAll() {
    std::unordered_map<const void*, Entity*> links;
    // Emptied by a swap first, so a link changed during the releases does not disturb this walk.
    links.swap(links_);
    for (auto& [object, entity] : links) entity->Release(object);
}

SceneLinks& SceneLinks::shared() {
    static auto* links = new SceneLinks();  // NOLINT(cppcoreguidelines-owning-memory): see the header
    return *links;
}

}  // namespace vh::ecs
