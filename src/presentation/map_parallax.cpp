/*
 * Slides the listed objects from max towards min as a position goes from 0 to 1.
 */
#include "presentation/map_parallax.h"

#include "ui/rect.h"

namespace vh::presentation {

// Depth follows pos.y, as height does. With max.x 10 and min.x 4, pos.x 0.5 gives 7.
void ParallaxFieldObject::UpdatePosition(Vec2 pos) {
    gameObject().setPosition({max.x - pos.x * dif.x, max.y - pos.y * dif.y, max.z - pos.y * dif.z});
}

void ParallaxCanvasObject::UpdatePosition(Vec2 pos) {
    if (auto* rect = gameObject().getComponent<RectTransform>())
        rect->setAnchoredPosition({max.x - pos.x * dif.x, max.y - pos.y * dif.y});
}

void MapParallax::OnPositionUpdate(Vec2 pos) {
    for (ParallaxObject* o : objects) o->UpdatePosition(pos);
}

}  // namespace vh::presentation
