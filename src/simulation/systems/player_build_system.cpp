/*
 * Spends money on buildings, working through the commands in order against one local balance that
 * is written back at the end. Each position either replaces the building of a unique kind or asks
 * the entity service for a new one, and is charged after that has succeeded. Problems are logged
 * and skipped, so one bad command does not stop the others.
 */
#include "simulation/systems/player_build_system.h"

#include "data/design_data.h"
#include "platform/log.h"
#include "simulation/services.h"

namespace vh {

PlayerBuildSystem::PlayerBuildSystem(Contexts& contexts, Services& services)
    : PlayerInputSystem(contexts, InputMatcher::InputBuild()), services_(services) {}

namespace {

// The one building entity of a unique kind (level creation makes the train's before any train is
// built), or nullptr.
GameEntity* uniqueEntity(GameContext& game, const GBuildingType* type) {
    // Entities marked as removed can still be in the index, so they are passed over.
    const auto& set = GetEntitiesWithBuildingType(game, type);
    for (GameEntity* e : set) {
        if (!e->isRemoved()) return e;
    }
    return nullptr;
}

}  // namespace

void PlayerBuildSystem::Execute(std::vector<InputEntity*>& entities) {
    GameContext& game = gameContext();
    EconomicContext& economic = economicContext();
    EntityService& service = services_.entity;
    // Later positions must see what earlier ones spent: with 100 and a cost of 40, two are built,
    // 20 is left and the third is refused.
    EngNotation money = economic.money().value;

    for (InputEntity* command : entities) {
        const InputBuildComponent& input = command->inputBuild();
        const GBuilding* d = input.data;
        GameEntity* protoEntity = EntityService::protoOf(d);
        if (protoEntity == nullptr) {
            Log::error("no prototype to build " + (d != nullptr ? d->id : std::string("null")));
            continue;
        }
        // A copy, so all positions of the command are built with the same values.
        const BuildingProtoComponent p = protoEntity->buildingProto();
        if (!p.isAvailable || input.positions == nullptr) continue;

        for (const Point position : *input.positions) {
            if (money < d->cost) {
                Log::warningF("not enough money for build {0} {1}", money, d->cost);
                // Ends this command only; a cheaper one later in the list may still be affordable.
                break;
            }
            if (d->_type != nullptr && d->_type->unique) {
                GameEntity* existing = uniqueEntity(game, d->_type);
                if (existing == nullptr) {
                    Log::error("no entity of the unique kind " + d->_type->id + " to build " + d->id);
                    continue;
                }
                // Marked new only for the first building of the kind; replacing one that already
                // stands leaves the flag alone. The check must come before the replacement, which
                // sets the building.
                if (!existing->hasBuilding()) existing->isNew(true);
                existing->ReplaceBuilding(d);
                if (EconomicEntity* xbank = economic.xEnergyBankEntity()) {
                    // The stored energy is kept and the capacity becomes the new warehouse: 30 of
                    // 50 turns into 30 of 80.
                    const EngNotation value = xbank->hasEnergy() ? xbank->energy().value : EngNotation::zero;
                    xbank->ReplaceEnergy(value, p.warehouse);
                }
                money -= d->cost;
                continue;
            }
            const auto& at = GetEntitiesWithPosition(game, position);
            if (at.empty()) {
                // Nothing to build on and nothing to read the station from: skipped, not charged.
                Log::errorF("entities as position = 0, {0}, {1}", position, d->id);
                continue;
            }
            // The first entity on the cell supplies the station that the new building will belong
            // to.
            const GStation* station = at[0]->position().station;
            // Ore converters get 0 seconds; other types get the prototype's lifetime cut to whole
            // seconds, so 12.9 becomes 12.
            const int seconds =
                d->type == BuildingType::OreConverter ? 0 : static_cast<int>(p.lifetimeSeconds);
            GameEntity* building = service.createBuilding(*d, p, station, position, seconds, seconds, d->size,
                                                          EngNotation::zero);
            // A refused placement (occupied cell, a second refiller or engineers building) costs
            // nothing: the refusal is logged where it is decided.
            if (building == nullptr) continue;
            building->isNew(true);
            money -= d->cost;
        }
    }
    economic.ReplaceMoney(money);
    services_.economic.setNeedSyncStats();
}

}  // namespace vh
