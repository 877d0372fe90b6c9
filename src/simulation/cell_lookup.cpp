/*
 * Both lookups scan the entities the position index lists at a point and return the first match,
 * or nullptr when none matches.
 */
#include "simulation/cell_lookup.h"

namespace vh {

GameEntity* cellAt(GameContext& game, Point p) {
    for (GameEntity* e : GetEntitiesWithPosition(game, p)) {
        if (e->hasCell() || e->isCellNotOpened()) return e;
    }
    return nullptr;
}

GameEntity* buildingAt(GameContext& game, Point p) {
    for (GameEntity* e : GetEntitiesWithPosition(game, p)) {
        if (e->hasBuildingLink()) return e->buildingLink().value.get();
    }
    return nullptr;
}

}  // namespace vh
