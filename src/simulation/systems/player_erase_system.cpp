/*
 * Takes buildings off the map: destroyBuilding first undoes what the type had set up with others,
 * then marks the entity as removed, updates its neighbours and frees its cells. The entity is
 * flagged here, not destroyed, so other code has to check isRemoved. Links are held on both sides,
 * and the partners' lists are the ones rewritten. Execute resolves each position to a building and
 * requests one statistics sync at the end.
 */
#include "simulation/systems/player_erase_system.h"

#include <algorithm>
#include <memory>

#include "platform/log.h"
#include "simulation/cell_lookup.h"
#include "simulation/services.h"

namespace vh {

PlayerEraseSystem::PlayerEraseSystem(Contexts& contexts, Services& services, StaticDatabase* db)
    : PlayerInputSystem(contexts, InputMatcher::InputErase()), services_(services), db_(db) {}

namespace {

using LinkList = std::shared_ptr<std::vector<GameEntityRef>>;

// A missing component and a null list both come back as nullptr, so callers need a single check.
LinkList linksOf(const GameEntity& e) {
    if (!e.hasLinkedBuildings() || e.linkedBuildings().entities == nullptr) return nullptr;
    return e.linkedBuildings().entities;
}

// A new list without b, so that listeners holding the old list see the change.
void unlink(GameEntity& partner, const GameEntity& b) {
    // A ship linked to A and B is left with B when A is erased; a partner without a list gets an
    // empty one.
    const LinkList theirs = linksOf(partner);
    auto list = std::make_shared<std::vector<GameEntityRef>>();
    if (theirs != nullptr) {
        for (const GameEntityRef& ref : *theirs) {
            if (ref.get() != &b) list->push_back(ref);
        }
    }
    partner.ReplaceLinkedBuildings(list);
}

}  // namespace

void PlayerEraseSystem::destroyBuilding(Contexts& contexts, EntityService& entityService, GameEntity& b) {
    GameContext& game = contexts.game();
    if (!b.hasBuilding() || b.building().data == nullptr) return;
    const GBuilding& d = *b.building().data;
    const GStation* station = b.hasPosition() ? b.position().station : nullptr;

    // A copy: the partners' replacements may reach listeners that change this building's list.
    const LinkList partners = linksOf(b);
    const std::vector<GameEntityRef> linked = partners != nullptr ? *partners : std::vector<GameEntityRef>{};
    switch (d.type) {
        case BuildingType::OreConverter:
            for (const GameEntityRef& ref : linked) {
                GameEntity* ship = ref.get();
                if (ship == nullptr) continue;
                // Unlinked first, so the ship's factories are updated with the erased converter
                // already off its list.
                unlink(*ship, b);
                entityService.updateShipFactories(*ship);
            }
            break;
        case BuildingType::Ship:
            for (const GameEntityRef& ref : linked) {
                if (GameEntity* converter = ref.get()) unlink(*converter, b);
            }
            // Runs once, after all converters have dropped the ship; the ship's own list is not
            // changed here.
            entityService.updateShipFactories(b);
            break;
        case BuildingType::Engineers: {
            // The engineers' work in progress stops with their building.
            std::vector<GameEntity*> working;
            // Gathered into a vector first, because RemoveTimer takes the entity out of this very
            // group. There is no station filter, so timers on obstacles everywhere stop.
            game.GetGroup(GameMatcher::AllOf({GameMatcher::Timer(), GameMatcher::Obstacle()}))
                .GetEntities(working);
            for (GameEntity* o : working) o->RemoveTimer();
            break;
        }
        case BuildingType::Refiller:
            // The refiller is also recorded on the station entity, so that component has to go
            // with the building.
            if (GameEntity* stationEntity = entityService.getStationEntity(station)) {
                if (stationEntity->hasRefiller()) stationEntity->RemoveRefiller();
            }
            break;
        default:
            break;
    }

    // Set before the neighbours are updated, so whatever that update reads already shows the
    // building as removed.
    b.isRemoved(true);
    entityService.updateNeighbours(&b, true);
    const Point origin = b.position().value;
    // Covers the whole footprint: size 2 by 3 at (4, 5) visits x 4 to 5 and y 5 to 7. Cells that
    // are absent or carry no link are skipped.
    for (int i = 0; i < d.size.x; ++i) {
        for (int j = 0; j < d.size.y; ++j) {
            GameEntity* cell = cellAt(game, origin + Point(i, j));
            if (cell != nullptr && cell->hasBuildingLink()) cell->RemoveBuildingLink();
        }
    }
}

void PlayerEraseSystem::Execute(std::vector<InputEntity*>& entities) {
    GameContext& game = gameContext();
    for (InputEntity* command : entities) {
        const auto& positions = command->inputErase().positions;
        if (positions == nullptr) continue;
        for (const Point position : *positions) {
            Log::infoF("destroy building at {0}", position);
            // An empty position is no error; the remaining ones are still handled.
            if (GameEntity* linked = buildingAt(game, position))
                destroyBuilding(contexts_, services_.entity, *linked);
        }
    }
    services_.economic.setNeedSyncStats();
}

}  // namespace vh
