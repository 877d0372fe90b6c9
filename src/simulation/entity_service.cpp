/*
 * Creates buildings and keeps the rates derived from their neighbours, upgrades and store boosts
 * in step; it also handles stations, research, obstacles, engineers and timers. Buildings of one
 * design row share a prototype entity that holds the current rates. updateBuildingProto recomputes
 * that prototype and then passes the result on to the ships and factories standing on the map,
 * which know each other through link lists kept on both sides. Rebalancing them ends in
 * requestSync, which asks the economic service for new totals.
 */
#include "simulation/entity_service.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/design_data.h"
#include "platform/destroy_list.h"
#include "platform/log.h"
#include "simulation/entity_links.h"
#include "simulation/g_ext.h"
#include "simulation/services.h"
#include "values/utils.h"

namespace vh {

EntityService* EntityService::instance = nullptr;

namespace {

// updateNeighbours hands its four results on by index, so a change of this order would swap the
// sides.
const Point kSides[4] = {Point(-1, 0), Point(1, 0), Point(0, 1), Point(0, -1)};  // left, right, up, down

// No component, a null list and an empty list all give 0, so callers can guard their division with
// a single test.
size_t linkCount(const GameEntity& e) {
    if (!e.hasLinkedBuildings() || !e.linkedBuildings().entities) return 0;
    return e.linkedBuildings().entities->size();
}

std::string stationId(const GStation* station) {
    return station != nullptr ? station->id : std::string("null");
}

}  // namespace

EntityService::EntityService() {
    // The newest service becomes the instance; the destructor clears the pointer only if no later
    // one has taken over.
    instance = this;
    DestroyList::Register([] { instance = nullptr; });
}

EntityService::~EntityService() {
    if (instance == this) instance = nullptr;
}

void EntityService::requestSync() {
    if (services_ != nullptr) services_->economic.setNeedSyncStats();
}

// Timers are stored as moments on this clock, so they must be set and read through the same
// function. It reads 0 until the time component exists.
double EntityService::now() const {
    GameContext& game = contexts_->game();
    return game.hasCurrentTime() ? game.currentTime().timeSeconds : 0.0;
}

// The first match not marked removed wins. A second match is logged, but the first is still
// returned, so a duplicate never turns into a null result.
GameEntity* EntityService::singleAt(Point p, const std::function<bool(GameEntity&)>& test) {
    GameEntity* found = nullptr;
    for (GameEntity* e : GetEntitiesWithPosition(contexts_->game(), p)) {
        if (e->isRemoved() || !test(*e)) continue;
        if (found != nullptr) {
            Log::errorF("more than one entity at {0}", p);
            return found;
        }
        found = e;
    }
    return found;
}

// Returns nullptr on a refusal. Once the entity exists the order counts: the position comes before
// the parts of its type, because the search for partners starts from it, and the neighbours come
// last, when the building can be found at its point.
GameEntity* EntityService::createBuilding(const GBuilding& data, const BuildingProtoComponent& proto,
                                          const GStation* station, Point pos, int lifetimeSecondsLeft,
                                          int fuelSecondsLeft, Point size, const EngNotation& collected) {
    GameContext& game = contexts_->game();
    if (!proto.isAvailable) {
        Log::error("building not avai " + (proto.data != nullptr ? proto.data->id : data.id));
        return nullptr;
    }
    if (data.type == BuildingType::Refiller && hasRefillerAtStation(station)) {
        Log::error("cant build second reffiler on " + stationId(station) + " station");
        return nullptr;
    }
    if (data.type == BuildingType::Engineers && HasEngineers()) {
        Log::error("cant build second engineers on this station");
        return nullptr;
    }

    // Every footprint cell is checked before anything is made, so a refusal leaves no trace.
    std::vector<GameEntity*> cells;
    // The lower bound matters: a negative product cast to size_t would ask for an enormous
    // reservation.
    cells.reserve(static_cast<size_t>(std::max(0, size.x * size.y)));
    for (int i = 0; i < size.x; ++i) {
        for (int j = 0; j < size.y; ++j) {
            // pos is the corner with the lowest coordinates: a size of 2 by 3 at (4, 5) covers x
            // from 4 to 5 and y from 5 to 7.
            const Point p = pos + Point(i, j);
            GameEntity* cell = nullptr;
            int found = 0;
            for (GameEntity* e : GetEntitiesWithPosition(game, p)) {
                if (e->hasCell()) {
                    cell = e;
                    ++found;
                }
            }
            // An entity that is merely marked as a cell not opened does not count, so building
            // there is refused until openStation has opened it.
            if (found == 0) return nullptr;
            if (found > 1) {
                Log::errorF("more than one cell at {0}", p);
                return nullptr;
            }
            if (cell->hasBuildingLink()) {
                Log::info("wtf");
                return nullptr;
            }
            cells.push_back(cell);
        }
    }

    GameEntity& building = game.CreateEntity();
    building.AddBuilding(&data);
    building.AddBuildingType(data._type);
    building.AddPosition(pos, station);
    // The links let buildingAt find the building from any point it covers, not just from its
    // origin. Cells that already held a link were refused above, so no link is overwritten.
    for (GameEntity* cell : cells) cell->AddBuildingLink(GameEntityRef(building));

    switch (data.type) {
        case BuildingType::Ship: {
            building.AddFuel(static_cast<float>(fuelSecondsLeft), false);
            // updateFactory skips ships with this mark, so a ship placed without fuel supplies
            // nothing until it is refilled.
            if (fuelSecondsLeft == 0) building.isOutOfFuel(true);
            // The links must exist before updateShipFactories runs, since it walks them and
            // divides by their number.
            addLinkedBuildings(building, [](GameEntity& e) { return e.hasFactory(); });
            building.AddShip(EngNotation::zero);
            updateShipFactories(building);
            break;
        }
        case BuildingType::OreConverter: {
            addTimerSeconds(building, lifetimeSecondsLeft);
            addLinkedBuildings(building, [](GameEntity& e) { return e.hasShip(); });
            // This must come before the walk over the ships, because updateShipFactories passes
            // over partners without a factory component. The zeros are start values that
            // updateFactory replaces.
            building.AddFactory(EngNotation::zero, proto.production, EngNotation::zero);
            building.AddCollectedBuildingEnergy(collected);
            // Each linked ship now shares its output with one more factory, so its other factories
            // change too and the whole ship is rebalanced. Holding the shared list keeps it alive
            // if the component is replaced during the walk.
            const auto links = building.linkedBuildings().entities;
            for (const GameEntityRef& ref : *links) {
                if (GameEntity* ship = ref.get()) updateShipFactories(*ship);
            }
            break;
        }
        case BuildingType::Refiller: {
            if (GameEntity* stationEntity = getStationEntity(station)) {
                // hasRefillerAtStation looks for this component on the station entity when a
                // second refiller is requested.
                stationEntity->ReplaceRefiller(GameEntityRef(building));
            }
            break;
        }
        case BuildingType::Engineers: {
            // The count is the whole value: a mantissa alone is wrong from a thousand up.
            const int n = proto.production.ToInt();
            // The free count comes first, then the maximum: everyone starts free.
            building.AddEngineers(n, n);
            break;
        }
        default:
            break;
    }
    updateNeighbours(&building, true);
    return &building;
}

// Checks the four points beside the origin, counts the buildings of the same type there and stores
// the count with one flag per side. With checkOthers the neighbours recount as well; they are
// called with false, which ends the recursion after one round.
void EntityService::updateNeighbours(GameEntity* b, bool checkOthers) {
    if (b == nullptr || !b->hasBuilding()) return;
    const Point origin = b->position().value;
    GameEntity* sides[4];
    for (int k = 0; k < 4; ++k) {
        sides[k] = singleAt(origin + kSides[k], [](GameEntity& e) { return e.hasBuilding(); });
    }
    const GBuilding* data = b->building().data;
    // A building marked removed gets no new count, yet its neighbours can still recount. singleAt
    // passes over it, so a neighbour that had counted 2 with it drops to 1.
    if (data != nullptr && data->_type != nullptr && data->_type->neighbourBonus && !b->isRemoved()) {
        bool same[4];
        int count = 0;
        for (int k = 0; k < 4; ++k) {
            same[k] = sides[k] != nullptr && sides[k]->building().data != nullptr &&
                      sides[k]->building().data->type == data->type;
            count += same[k] ? 1 : 0;
        }
        b->ReplaceBuildingNeighbour(count, same[0], same[1], same[2], same[3]);
    }
    if (checkOthers) {
        for (GameEntity* n : sides) updateNeighbours(n, false);
    }
}

// Links both ways: the building gets a list of the partners that cb accepts, and each partner's
// list gains the building. The building's list is set even when it is empty. Call it once per
// building, because a second call would append the building to its partners again and change the
// shares derived from the list length.
void EntityService::addLinkedBuildings(GameEntity& building, const std::function<bool(GameEntity&)>& cb) {
    auto list = std::make_shared<std::vector<GameEntityRef>>();
    const Point origin = building.position().value;
    for (const Point& side : kSides) {
        GameEntity* partner = singleAt(origin + side, cb);
        if (partner == nullptr) continue;
        list->push_back(GameEntityRef(partner));
        // A new list, so that listeners holding the old one see the change.
        auto theirs = std::make_shared<std::vector<GameEntityRef>>();
        if (partner->hasLinkedBuildings() && partner->linkedBuildings().entities) {
            *theirs = *partner->linkedBuildings().entities;
        }
        theirs->push_back(GameEntityRef(building));
        partner->ReplaceLinkedBuildings(theirs);
    }
    building.ReplaceLinkedBuildings(list);
}

// Adds up what the linked ships supply, each giving its prototype's production divided by its
// number of links, and stores the sum, the factory's own limit and the smaller of the two. A ship
// of 30 with 3 links and one of 20 with 1 link supply 10 + 20 = 30; with a limit of 25 the factory
// runs at 25.
void EntityService::updateFactory(GameEntity& f) {
    EngNotation total = EngNotation::zero;
    if (f.hasLinkedBuildings() && f.linkedBuildings().entities) {
        for (const GameEntityRef& ref : *f.linkedBuildings().entities) {
            GameEntity* ship = ref.get();
            // A ship that is out of fuel, removed or blocked can stay in the list, but it supplies
            // nothing.
            if (ship == nullptr || ship->isOutOfFuel() || ship->isRemoved() || ship->isBlocked()) continue;
            GameEntity* proto = ship->hasBuilding() ? protoOf(ship->building().data) : nullptr;
            const size_t n = linkCount(*ship);
            if (proto == nullptr || n == 0) continue;
            total += proto->buildingProto().production / static_cast<int>(n);
        }
    }
    GameEntity* proto = f.hasBuilding() ? protoOf(f.building().data) : nullptr;
    const EngNotation own = proto != nullptr ? proto->buildingProto().production : EngNotation::zero;
    f.ReplaceFactory(total, own, total.min(own));
    requestSync();
}

// Rebalances the linked factories first, then sets the ship's output to its prototype's production
// times the average share those factories can take. With one factory able to use half its supply
// and another all of it, the ratio is (0.5 + 1) / 2 = 0.75, so a production of 40 gives 30. A ship
// without links gives 0.
void EntityService::updateShipFactories(GameEntity& s) {
    float sum = 0;
    const size_t n = linkCount(s);
    if (n > 0) {
        // A copy: rebalancing replaces components of the partners, never this list, but a
        // listener might.
        const auto links = s.linkedBuildings().entities;
        for (const GameEntityRef& ref : *links) {
            GameEntity* factory = ref.get();
            if (factory == nullptr || !factory->hasFactory()) continue;
            updateFactory(*factory);
            // Taken only after updateFactory, which replaces this component; a reference from
            // before the call might not show the new rates.
            const FactoryComponent& fc = factory->factory();
            // A factory without supply would mean a division by zero. It adds nothing to the sum
            // but still counts in n, so it lowers the average.
            if (fc.notClampedProductionPerSecond > 0.0) {
                sum += static_cast<float>(
                    (fc.productionPerSecond / fc.notClampedProductionPerSecond).toDouble());
            }
        }
    }
    const float ratio = n < 1 ? sum : sum / static_cast<float>(n);
    GameEntity* proto = s.hasBuilding() ? protoOf(s.building().data) : nullptr;
    const EngNotation production = proto != nullptr ? proto->buildingProto().production : EngNotation::zero;
    s.ReplaceShip(production * static_cast<double>(ratio));
    requestSync();
}

// Builds the values in stages: base values with the ascension multiplier, then upgrades, then
// store modifiers. The prototype is written before anything that depends on it, because the ships
// and factories rebalanced further down read their rates from it. That later part runs even when
// the prototype itself did not change.
void EntityService::updateBuildingProto(GameEntity& protoEntity) {
    if (!protoEntity.hasBuildingProto()) return;
    // A copy, because old fields are passed into the very call that replaces the component.
    const BuildingProtoComponent before = protoEntity.buildingProto();
    const GBuilding* data = before.data;
    if (data == nullptr) return;
    GameContext& game = contexts_->game();
    EconomicContext& economic = contexts_->economic();

    // Every pass starts from the level's base values, so boosts are applied once however often
    // the statistics are synced, and the ascension multiplier survives production upgrades. The
    // multiplier is the one the level was built with: an ascension pays off from the next level
    // built, not at whatever next asks for a sync.
    EngNotation production = EconomicService::AscensionModifiedProduction(levelAscension_, data->production);
    EngNotation warehouse = data->warehouse;
    float lifetime = before.baseLifetimeSeconds;
    for (const GUpgrade* u : data->upgrades) {
        if (u == nullptr) continue;
        GameEntity* upgradeEntity = linkedEntity<GameEntity>(u->upgradeEntity);
        // An upgrade without a live entity counts as level 0.
        const int level =
            upgradeEntity != nullptr && upgradeEntity->hasUpgrade() ? upgradeEntity->upgrade().level : 0;
        switch (u->type) {
            case UpgradeType::Lifetime:
                // Starts from the stored base lifetime, not from the current one, so repeated
                // passes do not compound. The result passes through ToInt and is a whole number of
                // seconds.
                lifetime = static_cast<float>(
                    GExt::GetModified(*u, EngNotationExt::toEngNotation(before.baseLifetimeSeconds), level)
                        .ToInt());
                break;
            case UpgradeType::Warehouse:
                warehouse = GExt::GetModified(*u, warehouse, level);
                break;
            case UpgradeType::Production:
                production = GExt::GetModified(*u, production, level);
                break;
        }
    }

    // Store boosts scale the value already upgraded. With buildingsBoost 1.5 and premiumBoost 1.2,
    // f is 1.8; a research building with a scienceBoost of 2 then produces 2 * 1.8 = 3.6 times as
    // much.
    if (economic.hasStoreModifiers()) {
        const StoreModifiersComponent& mods = economic.storeModifiers();
        const float f = mods.buildingsBoost * mods.premiumBoost;
        switch (data->type) {
            case BuildingType::Energy:
            case BuildingType::OreConverter:
            case BuildingType::Ship:
                production *= static_cast<double>(f);
                break;
            case BuildingType::Research:
                production *= static_cast<double>(mods.scienceBoost);
                production *= static_cast<double>(f);
                break;
            case BuildingType::Office:
                production *= static_cast<double>(mods.transportBoost);
                production *= static_cast<double>(f);
                break;
            // Batteries, refillers and engineers are among the types left unboosted; for engineers
            // the production is a head count.
            default:
                break;
        }
    }

    // An unchanged prototype is not written, so its listeners hear nothing. The lifetime is a
    // float and gets a small tolerance.
    if (std::fabs(lifetime - before.lifetimeSeconds) > 0.0001f || warehouse != before.warehouse ||
        production != before.production) {
        protoEntity.ReplaceBuildingProto(data, before.isUnlocked, before.baseLifetimeSeconds, lifetime,
                                         production, warehouse, before.isAvailable);
    }

    // The warehouse of the train building serves as the capacity of the xEnergyBank entity. It is
    // passed on only when a building of this row exists, and the stored energy is kept.
    if (GGlobal::trainBuildingType != nullptr && data->_type == GGlobal::trainBuildingType) {
        bool trainBuilt = false;
        for (GameEntity* e : GetEntitiesWithBuildingType(game, GGlobal::trainBuildingType)) {
            if (e->hasBuilding() && e->building().data == data) trainBuilt = true;
        }
        EconomicEntity* xbank = economic.xEnergyBankEntity();
        if (trainBuilt && xbank != nullptr) {
            const EngNotation value = xbank->hasEnergy() ? xbank->energy().value : EngNotation::zero;
            xbank->ReplaceEnergy(value, warehouse);
        }
    }

    if (data->type == BuildingType::OreConverter || data->type == BuildingType::Ship) {
        // A snapshot: rebalancing replaces components, and a listener may add or remove buildings.
        // Taken out of its member for the walk, so that a call reached from inside gets its own.
        std::vector<GameEntity*> same;
        same.swap(sameType_);
        const auto& members = GetEntitiesWithBuildingType(game, data->_type).entities();
        same.assign(members.begin(), members.end());
        for (GameEntity* b : same) {
            // The index is keyed by building type, which several rows may share, so other rows are
            // filtered out here. The other tests drop entities that a listener destroyed or
            // changed since the snapshot.
            if (!b->isEnabled() || !b->hasBuilding() || b->building().data != data) continue;
            if (data->type == BuildingType::OreConverter) {
                updateFactory(*b);
            } else {
                updateShipFactories(*b);
            }
        }
        same.clear();
        sameType_.swap(same);
    }

    if (data->type == BuildingType::Engineers && game.hasEngineers()) {
        const int n = production.ToInt();
        const EngineersComponent& eng = game.engineers();
        // Keeps the number of engineers at work unchanged: with 2 free of 5 and a new maximum of
        // 7, the free count becomes 2 + 7 - 5 = 4, and 3 are still out.
        game.ReplaceEngineers(eng.free + n - eng.maxFree, n);
    }
}

// Each building row the upgrade lists is recomputed from its base values; rows without a prototype
// are skipped.
void EntityService::updateBuildingProto(const GUpgrade& upgrade) {
    for (const GBuilding* b : upgrade.buildings) {
        if (GameEntity* proto = protoOf(b)) updateBuildingProto(*proto);
    }
}

// Returns false with nothing changed when the data, the money or the prototype is missing.
// Otherwise it fills the fuel, rebalances the ship with its factories, creates an event carrying
// the price and takes the money.
bool EntityService::refillShip(GameEntity& s) {
    if (!s.hasBuilding() || s.building().data == nullptr) return false;
    EconomicContext& economic = contexts_->economic();
    const GBuilding& data = *s.building().data;
    const float mult = GGlobal::config != nullptr ? GGlobal::config->refuelCostMult : 0.0f;
    // A cost of 200 with a refuelCostMult of 0.25 makes a price of 50.
    const EngNotation price = data.cost * static_cast<double>(mult);
    const EngNotation money = economic.money().value;
    if (money < price) return false;
    GameEntity* proto = protoOf(&data);
    if (proto == nullptr) {
        Log::error("no prototype for " + data.id);
        return false;
    }
    const BuildingProtoComponent& p = proto->buildingProto();
    s.ReplaceFuel(p.lifetimeSeconds, false);
    // Must be cleared before updateShipFactories, or the factories would still leave this ship out
    // of their supply.
    s.isOutOfFuel(false);
    // A provisional full rate; updateShipFactories replaces it with the balanced one.
    s.ReplaceShip(p.production);
    updateShipFactories(s);
    s.isPlayerWantRefill(false);
    GameEntity& event = contexts_->game().CreateEntity();
    event.AddRefillEvent(GameEntityRef(s), price);
    event.isEvent(true);
    requestSync();
    economic.ReplaceMoney(money - price);
    return true;
}

// A station that already has an entity is left alone, so a repeated call has no effect. A listed
// cell that cannot be found is logged and skipped while the others still open.
void EntityService::openStation(const StationInfo& stationData, bool useGold) {
    GameContext& game = contexts_->game();
    Log::info("openStation " + stationId(stationData.data));
    if (!GetEntitiesWithStation(game, stationData.data).empty()) return;
    Log::info("opening");
    game.CreateEntity().AddStation(stationData.data, useGold);
    for (const CellData& cell : stationData.cells) {
        GameEntity* closed = nullptr;
        for (GameEntity* e : GetEntitiesWithPosition(game, cell.pos)) {
            if (e->isCellNotOpened()) {
                closed = e;
                break;
            }
        }
        if (closed == nullptr) {
            Log::errorF("not found nopOpened cell at {0}", cell.pos);
            continue;
        }
        // createBuilding looks for this component, so from here on the cell can carry a building.
        closed->ReplaceCell(false);
        closed->isCellNotOpened(false);
    }
}

// A null station is logged as an error, while a station that has no entity yet gives nullptr
// silently.
GameEntity* EntityService::getStationEntity(const GStation* station) {
    if (station == nullptr) {
        Log::error("station is null");
        return nullptr;
    }
    const auto& set = GetEntitiesWithStation(contexts_->game(), station);
    return set.empty() ? nullptr : set[0];
}

bool EntityService::hasRefillerAtStation(const GStation* station) {
    GameEntity* e = getStationEntity(station);
    return e != nullptr && e->hasRefiller();
}

// Looks in the whole game context, so createBuilding allows one engineers building at a time.
bool EntityService::HasEngineers() {
    return contexts_->game().hasEngineers();
}

GameEntity& EntityService::createResearch(GResearch& id) {
    GameEntity& e = contexts_->game().CreateEntity();
    e.AddResearch(&id);
    // The row remembers the creation index along with the pointer, so linkedEntity can reject the
    // link once the entity is gone or reused.
    setEntityLink(id.researchEntity, &e);
    return e;
}

// Can be repeated for research already done: the entity is created once, while the unlocking runs
// each time and so reaches prototypes made since the last call.
void EntityService::applyResearch(GResearch& data) {
    GameContext& game = contexts_->game();
    if (GetEntitiesWithResearch(game, &data).empty()) {
        createResearch(data);
        Log::infoF("research {0}", game.hasCurrentTime() ? game.currentTime().totalSeconds : 0.0);
    }
    for (const GBuilding* b : data.buildings) {
        GameEntity* proto = protoOf(b);
        if (proto == nullptr) continue;
        // A copy, since every field except the unlock flag goes back into the component being
        // replaced.
        const BuildingProtoComponent p = proto->buildingProto();
        proto->ReplaceBuildingProto(p.data, true, p.baseLifetimeSeconds, p.lifetimeSeconds, p.production,
                                    p.warehouse, p.isAvailable);
    }
}

// Takes one hit point, or finishes the obstacle at once when destroy is set, and returns true only
// when it is gone. From 3 points, two calls leave 2 and then 1 and return false; the third
// destroys it.
bool EntityService::damageObstacle(GameEntity& o, bool destroy) {
    if (!o.hasObstacle()) {
        Log::error("damageObstacle without obstacle");
        return false;
    }
    const ObstacleComponent ob = o.obstacle();
    Log::infoF("damageObstacle {0} {1} {2}", ob.hp, ob.totalHp,
               o.hasPosition() ? o.position().value : Point::infVector);
    if (ob.hp - 1 > 0 && !destroy) {
        o.ReplaceObstacle(ob.totalHp, ob.hp - 1);
        return false;
    }
    o.AddDestroyedObstacle(ob.totalHp);
    o.RemoveObstacle();
    // An obstacle nobody was working on has no timer, and then this call changes no count.
    returnEngineer(o);
    return true;
}

// The timer on the target stands for the engineer at work, so a target that has one is refused.
// The event's last argument is true for leaving; returnEngineer sends the same event with false.
void EntityService::SendEngineerSec(GameEntity& o, int seconds) {
    GameContext& game = contexts_->game();
    if (o.hasTimer()) {
        Log::errorF("can't send eng already has timer {0}",
                    o.hasPosition() ? o.position().value : Point::infVector);
        return;
    }
    if (!game.hasEngineers()) {
        Log::error("no engineers to send");
        return;
    }
    addTimerSeconds(o, seconds);
    const EngineersComponent eng = game.engineers();
    game.ReplaceEngineers(eng.free - 1, eng.maxFree);
    game.CreateEntity().AddEngineerSentEvent(GameEntityRef(game.engineersEntity()), GameEntityRef(o), true);
}

void EntityService::returnEngineer(GameEntity& o) {
    GameContext& game = contexts_->game();
    // A timer, running or stopped, is the sign that an engineer is here. Call this while that sign
    // is still on the entity, or the engineer is never added back to the free count.
    if (!o.hasTimer() && !o.isTimerStopped()) return;
    if (!game.hasEngineers()) {
        Log::error("no engineers to return to");
        return;
    }
    const EngineersComponent eng = game.engineers();
    const int free = eng.free + 1;
    game.ReplaceEngineers(free, eng.maxFree);
    if (free > eng.maxFree) Log::errorF("engineers.free > engineers.maxFree {0} {1}", free, eng.maxFree);
    game.CreateEntity().AddEngineerSentEvent(GameEntityRef(game.engineersEntity()), GameEntityRef(o), false);
}

void EntityService::markAscended(const std::string& levelId) {
    // Checked first, so marking the same level again leaves a single entry.
    if (!ascendedOn(levelId)) ascendedLevels_.push_back(levelId);
}

bool EntityService::ascendedOn(const std::string& levelId) const {
    return std::find(ascendedLevels_.begin(), ascendedLevels_.end(), levelId) != ascendedLevels_.end();
}

bool EntityService::hasWeedAtPosition(Point pos) {
    for (GameEntity* e : GetEntitiesWithPosition(contexts_->game(), pos)) {
        // A weed marked removed can still be listed at its point, so the mark is tested as well.
        if (e->hasWeed() && !e->isRemoved()) return true;
    }
    return false;
}

// Stores the moment of expiry, not the duration: 30 seconds requested at time 100 are kept as 130.
// A timer already present stays as it is and the new one is refused with an error.
template <class E>
void EntityService::addTimer(E& entity, double secondsLeft) {
    if (entity.hasTimer()) {
        Log::error("entity already has a timer " + entity.ToString());
        return;
    }
    entity.AddTimer(now() + secondsLeft);
}

// These overloads give the template its uses in this file, one for each entity class that takes a
// timer.
void EntityService::addTimerSeconds(GameEntity& e, double s) {
    addTimer(e, s);
}
void EntityService::addTimerSeconds(OtherEntity& e, double s) {
    addTimer(e, s);
}
void EntityService::addTimerSeconds(EconomicEntity& e, double s) {
    addTimer(e, s);
}

// Without a timer the caller's default d comes back. An expired timer gives a negative result:
// expiry at 130 read at 135 is -5, so callers that need a floor must apply it themselves.
double EntityService::getTimerLeftSeconds(const GameEntity& e, double d) {
    return e.hasTimer() ? e.timer().expiresAtTime - now() : d;
}
double EntityService::getTimerLeftSeconds(const EconomicEntity& e, double d) {
    return e.hasTimer() ? e.timer().expiresAtTime - now() : d;
}
double EntityService::getTimerLeftSeconds(const OtherEntity& e, double d) {
    return e.hasTimer() ? e.timer().expiresAtTime - now() : d;
}

namespace {

// Both parts of the number must agree, o exactly and m within Eps, since m is a floating-point
// result. A missing bank or energy component counts as not full.
bool isFull(const EconomicEntity* bank) {
    if (bank == nullptr || !bank->hasEnergy()) return false;
    const EnergyComponent& e = bank->energy();
    const double d = e.value.m - e.maxValue.m;
    return e.value.o == e.maxValue.o && std::fabs(d) < EngNotation::Eps;
}

}  // namespace

bool EntityService::isEnergyOverflow() {
    EconomicEntity* bank = contexts_->economic().energyBankEntity();
    // A component holding zero means the same as no overflow at all.
    return bank != nullptr && bank->hasOverflow() && bank->overflow().value > 0.0;
}

bool EntityService::isEnergyFull() {
    return isFull(contexts_->economic().energyBankEntity());
}

bool EntityService::isXEnergyFull() {
    return isFull(contexts_->economic().xEnergyBankEntity());
}

// Gathers the prototypes of the type that carry no next level reward, then takes the one with the
// highest tier.
GameEntity* EntityService::getHighestTierAvailableBuilding(BuildingType type) {
    std::vector<GameEntity*> candidates;
    for (ecs::Entity* e : contexts_->game().GetGroup(GameMatcher::BuildingProto())) {
        auto* g = static_cast<GameEntity*>(e);
        const GBuilding* d = g->buildingProto().data;
        // Null data is dropped here, which lets the tier comparison below read it unchecked.
        if (d != nullptr && d->type == type && !g->hasNextLevelReward()) candidates.push_back(g);
    }
    // A negative index means that no candidate was left.
    const int i = Utils::MaxIndex(candidates, [](GameEntity* g) { return g->buildingProto().data->tier; });
    return i < 0 ? nullptr : candidates[static_cast<size_t>(i)];
}

}  // namespace vh
