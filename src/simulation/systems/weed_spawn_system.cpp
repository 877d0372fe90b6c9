/*
 * Places a weed when the spawner's timer stops, and blocks the building it lands on. Execute sets
 * the next timer, collects the opened cells free of weeds and obstacles, and picks one at random.
 * The new weed gets a timer of its own, whose end WeedGrowSystem handles. pesticidesInForce is
 * shared by both systems and holds while the pesticides row links to a living store entity.
 */
#include "simulation/systems/weed_spawn_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/design_data.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "simulation/entity_links.h"
#include "simulation/services.h"
#include "simulation/systems/store_system.h"

namespace vh {

WeedSpawnSystem::WeedSpawnSystem(Contexts& contexts, Services& services)
    : ReactiveSystem(contexts.game(), GameMatcher::TimerStopped()),
      contexts_(contexts),
      services_(services) {}

bool WeedSpawnSystem::pesticidesInForce() {
    const GStore* row = GStore::find(StoreItemIDS::Pesticides);
    return row != nullptr && linkedEntity<OtherEntity>(row->storeEntity) != nullptr;
}

int WeedSpawnSystem::spawnIntervalSeconds(float weedSpawnHours, size_t openedCells) {
    // A map without opened cells is treated as one cell rather than dividing by zero.
    const double n = static_cast<double>(std::max<size_t>(openedCells, 1));
    // With 1 hour, 900 cells give 3600 seconds, 100 cells 10800 and 3600 cells 1800.
    const double seconds = static_cast<double>(weedSpawnHours * 60.0f * 60.0f) / (std::sqrt(n) / 30.0);
    // Written as a negation so that NaN gives 0 too, like zero or negative hours.
    if (!(seconds > 0.0)) return 0;
    const double limit = static_cast<double>(std::numeric_limits<int>::max());
    // Capped before the cast, since converting a double beyond the int range is undefined.
    return seconds >= limit ? std::numeric_limits<int>::max() : static_cast<int>(seconds);
}

void WeedSpawnSystem::Execute(std::vector<GameEntity*>& entities) {
    if (pesticidesInForce()) return;
    GameContext& game = contexts_.game();
    GameEntity& spawner = *entities.front();
    game.GetGroup(GameMatcher::AllOf({GameMatcher::Cell(), GameMatcher::Position()})).GetEntities(cells_);
    const float hours = GGlobal::config != nullptr ? GGlobal::config->weedSpawnHours : 0.0f;
    // Set before the search for a free cell, so a full map still gets its next try.
    if (!spawner.hasTimer())
        services_.entity.addTimerSeconds(spawner, spawnIntervalSeconds(hours, cells_.size()));

    candidates_.clear();
    for (GameEntity* cell : cells_) {
        bool taken = false;
        for (GameEntity* e : GetEntitiesWithPosition(game, cell->position().value)) {
            // A building does not make a cell taken; a weed may grow on it and block it.
            if ((e->hasWeed() && !e->isRemoved()) || e->hasObstacle()) {
                taken = true;
                break;
            }
        }
        if (!taken) candidates_.push_back(cell);
    }
    // Both lists are kept for their capacity only; entity pointers must not outlive the run.
    cells_.clear();
    if (candidates_.empty()) return;

    GameEntity& cell =
        *candidates_[static_cast<size_t>(platform().random().range(0, static_cast<int>(candidates_.size())))];
    candidates_.clear();
    const Point pos = cell.position().value;
    const float growHours = GGlobal::config != nullptr ? GGlobal::config->weedGrowHours : 0.0f;
    GameEntity& weed = game.CreateEntity();
    weed.AddWeed(1);
    services_.entity.addTimerSeconds(weed, static_cast<int>(growHours * 60.0f * 60.0f));
    weed.AddPosition(pos, cell.position().station);

    if (cell.hasBuildingLink()) {
        if (GameEntity* building = cell.buildingLink().value.get()) {
            // Blocked first, so that the factories are updated with the new state.
            building->isBlocked(true);
            if (building->hasShip()) services_.entity.updateShipFactories(*building);
        }
    }
}

}  // namespace vh
