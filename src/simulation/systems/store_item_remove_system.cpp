/*
 * Destroys a store entity whose timer has stopped. The design row's link is cleared first, but
 * only if it points to this entity, so a link to another one is kept.
 */
#include "simulation/systems/store_item_remove_system.h"

#include "data/design_data.h"
#include "simulation/entity_links.h"

namespace vh {

StoreItemRemoveSystem::StoreItemRemoveSystem(Contexts& contexts)
    : ReactiveSystem(contexts.other(), OtherMatcher::TimerStopped()) {}

void StoreItemRemoveSystem::Execute(std::vector<OtherEntity*>& entities) {
    for (OtherEntity* e : entities) {
        if (const GStore* item = e->store().data) {
            GStore& row = const_cast<GStore&>(*item);
            if (linkedEntity<OtherEntity>(row.storeEntity) == e) row.storeEntity.reset();
        }
        e->Destroy();
    }
}

}  // namespace vh
