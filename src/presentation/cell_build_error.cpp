/*
 * On creation, hooks the animation relay's first event to destroy the relay's own object; without
 * a relay nothing is hooked.
 */
#include "presentation/cell_build_error.h"

#include "engine/scene.h"
#include "presentation/animation_receivers.h"

namespace vh::presentation {

void CellBuildError::onCreate() {
    if (!Event) Event = gameObject().getComponent<AnimatorEvent>();
    if (!Event) return;
    Event->event1Action = [](AnimatorEvent& relay) {
        relay.gameObject().scene().destroy(&relay.gameObject());
    };
}

}  // namespace vh::presentation
