/*
 * Shows one sprite stretched over a block of cells; UpdateInfo places the object first and then
 * sizes the sprite, both from the same clamped size.
 */
#include "presentation/building_marker.h"

#include <algorithm>

#include "presentation/style.h"
#include "values/cell_position_utils.h"

namespace vh::presentation {

void BuildingMarker::onCreate() {
    sprite = gameObject().getComponent<SpriteRenderer>();
}

void BuildingMarker::Init(const Sprite* s) {
    if (sprite) sprite->setSprite(s);
}

void BuildingMarker::UpdateInfo(const BuildingMarkerInfo& i) {
    info = &i;
    // A size below 1 counts as one cell, so 0 by 2 is drawn as 1 by 2; the info itself keeps its
    // value.
    const int sx = std::max(1, i.size.x);
    const int sy = std::max(1, i.size.y);
    gameObject().setPosition(CellPositionUtils::Point2Vector(i.pos) +
                             CellPositionUtils::getBuildingLocalOffset(sx, sy));
    if (sprite)
        sprite->setSize(
            {style::kCellWidth * static_cast<float>(sx), style::kCellHeight * static_cast<float>(sy)});
}

}  // namespace vh::presentation
