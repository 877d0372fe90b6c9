#pragma once
// The design records point back at the entities that hold their live state (a building row at
// its prototype, an upgrade row at its upgrade entity, ...). The records keep an opaque handle; a
// handle is only ever made from, and read back as, the entity class given here.
#include "data/records.h"

namespace vh {

template <class E>
void setEntityLink(EntityHandle& handle, E* entity) {
    if (entity == nullptr) {
        handle.reset();
        return;
    }
    handle.entity = reinterpret_cast<Entity*>(entity);
    handle.creationIndex = static_cast<uint64_t>(entity->creationIndex());
}

// The linked entity while it is alive and still the one linked; else nullptr.
template <class E>
E* linkedEntity(const EntityHandle& handle) {
    if (handle.empty()) return nullptr;
    E* e = reinterpret_cast<E*>(handle.entity);
    if (!e->isEnabled() || static_cast<uint64_t>(e->creationIndex()) != handle.creationIndex) return nullptr;
    return e;
}

// The design rows outlive a level: when its contexts go, no row may keep pointing into them.
inline void forgetEntityLinks() {
    for (GBuilding* row : GBuilding::items()) row->protoEntity.reset();
    for (GUpgrade* row : GUpgrade::items()) row->upgradeEntity.reset();
    for (GStore* row : GStore::items()) row->storeEntity.reset();
    for (GResearch* row : GResearch::items()) row->researchEntity.reset();
    for (GLevel* row : GLevel::items()) row->levelEntity.reset();
}

}  // namespace vh
