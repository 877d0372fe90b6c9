/*
 * Registers a member on the list's board: always called, or called only while its collector holds
 * something.
 */
#include "ecs/systems.h"

#include "ecs/collector.h"

namespace vh::ecs {

void Systems::join(System& system) {
    Collector* collector = system.idleWhenEmpty();
    if (collector == nullptr) {
        board_->addAlways();
        return;
    }
    // The collector may already hold entities, so the slot starts from its present state.
    collector->attach(*board_, board_->addReactive(collector->count() != 0));
}

}  // namespace vh::ecs
