/*
 * Init and Deinit both pass through reset, which hides the images that exist and stops pending
 * routines, so art requested for the previous building cannot appear on the next.
 */
#include "presentation/building_icon.h"

#include "engine/scene.h"

namespace vh::presentation {

void BuildingIcon::Init(const GBuilding& data, int level) {
    reset();
    data_ = &data;
    level_ = level;
}

void BuildingIcon::reset() {
    for (Image* image : {back.get(), under.get(), icon.get()}) {
        if (image) image->setEnabled(false);
    }
    for (RoutineHandle& routine : pending) {
        if (routine) stopRoutine(routine);
        routine = {};
    }
}

void BuildingIcon::Deinit() {
    reset();
    gameObject().scene().destroy(&gameObject());
}

}  // namespace vh::presentation
