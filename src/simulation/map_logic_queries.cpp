// MapLogic's map queries: what stands on a cell, where a building fits, the nearest place of a
// kind, and the level's counters. None of them changes the level.
#include <algorithm>
#include <unordered_set>

#include "data/design_data.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "simulation/cell_lookup.h"
#include "simulation/entity_links.h"
#include "simulation/g_ext.h"
#include "simulation/map_logic.h"
#include "simulation/ring_search.h"

namespace vh {

namespace {

// Null, an entity that is no building and a building without a row all give false, so lookup
// results can be passed in unchecked.
bool isType(const GameEntity* b, BuildingType type) {
    return b != nullptr && b->hasBuilding() && b->building().data != nullptr &&
           b->building().data->type == type;
}

// Without a map the radius is 0, so the searches that loop up to it visit no ring and report
// nothing found.
int maxRadiusOf(const LevelData* map) {
    return map != nullptr ? map->maxRadius : 0;
}

}  // namespace

int MapLogic::getOpenedStationsCount() const {
    return static_cast<int>(getGameContext().GetGroup(GameMatcher::Station()).count());
}

// A station with a fixed cost returns it unchanged. For the others the price comes from a table
// row chosen by how many such stations are open, then scaled by the station's own factor.
EngNotation MapLogic::getNextStationPrice(const GStation& stationData) const {
    if (!stationData.fixedCost.empty()) return EngNotation(stationData.fixedCost);
    int n = 0;
    for (ecs::Entity* raw : getGameContext().GetGroup(GameMatcher::Station())) {
        const GStation* s = static_cast<GameEntity*>(raw)->station().station;
        // Stations with a fixed cost are left out of the count, so opening one does not raise the
        // price of the next.
        if (s != nullptr && s->fixedCost.empty()) ++n;
    }
    const auto& rows = GStationCost::items();
    if (rows.empty()) {
        // Nobody can pay this: without a price table no station is for sale for money.
        Log::error("no station cost rows");
        return EngNotation::fromFields(1.0, 3 * 1000000);
    }
    // The first station bought after the opening one costs the first row; fewer opened stations
    // than that, or more than the table lists, take the nearest row.
    const int row = std::clamp(n - 1, 0, static_cast<int>(rows.size()) - 1);
    const GStationCost& cost = *rows[static_cast<size_t>(row)];
    const GLevel* level = currentLevel();
    // The level with id "level0" has a cost column of its own; any other level, or none at all,
    // uses the common one.
    const std::string& text = level != nullptr && level->id == "level0" ? cost.level0Cost : cost.cost;
    return EngNotation(text) * static_cast<double>(stationData.baseCostK);
}

// Combines the deepest owned research with 100 for each ascension: depth 7 after two ascensions
// gives 207. A higher ascension outranks research depth as long as depths stay below 100.
int MapLogic::GetResearchLevel() const {
    int deepest = 0;
    for (ecs::Entity* raw : getGameContext().GetGroup(GameMatcher::Research())) {
        const GResearch* r = static_cast<GameEntity*>(raw)->research().data;
        if (r != nullptr) deepest = std::max(deepest, r->deep);
    }
    OtherContext& other = getOtherContext();
    return deepest + 100 * (other.hasAscension() ? other.ascension().value : 0);
}

bool MapLogic::HasResearch(const GResearch& research) const {
    return linkedEntity<GameEntity>(research.researchEntity) != nullptr;
}

// Reports two tiers: researches that can be bought now, with true, and those directly behind them,
// with false. In a chain A, B, C, D with A owned, B is reported with true, C with false, and D not
// at all.
void MapLogic::iterateAvailableResearches(const std::function<void(const GResearch&, bool)>& fn) const {
    std::unordered_set<const GResearch*> now;
    for (const GResearch* r : GResearch::items()) {
        if (HasResearch(*r)) continue;
        if (r->prev == nullptr || HasResearch(*r->prev)) {
            now.insert(r);
            fn(*r, true);
        }
    }
    // A second pass is needed because a row may stand in the table before its predecessor; the set
    // has to be complete before it is asked.
    for (const GResearch* r : GResearch::items()) {
        if (!HasResearch(*r) && r->prev != nullptr && now.contains(r->prev)) fn(*r, false);
    }
}

bool MapLogic::IsRefillerOpened() const {
    for (const GResearch* r : GResearch::items()) {
        // The first research that lists the refiller decides the answer, even if a later row lists
        // it too.
        if (GExt::Contains(r->buildings, "Refiller1")) return HasResearch(*r);
    }
    return false;
}

// Money and science are read without asking whether the component exists, so the economic context
// must be set up before these getters are called. Gold and weed tools fall back to 0 instead.
EngNotation MapLogic::GetPlayerMoney() const {
    return getEconomicContext().money().value;
}
EngNotation MapLogic::GetPlayerScience() const {
    return getEconomicContext().science().value;
}
const ScienceStatsComponent& MapLogic::GetPlayerScienceStats() const {
    return getEconomicContext().scienceStats();
}
int MapLogic::GetPlayerGold() const {
    return getGameContext().hasGold() ? getGameContext().gold().value : 0;
}
int MapLogic::getWeedTools() const {
    return getGameContext().hasWeedTools() ? getGameContext().weedTools().value : 0;
}

bool MapLogic::isEnoughMoney(const GUpgrade& data) const {
    GameEntity* e = linkedEntity<GameEntity>(data.upgradeEntity);
    // An upgrade not bought yet has no linked entity and counts as level 0, so the cost compared
    // is the one for the step from the current level.
    const int level = e != nullptr && e->hasUpgrade() ? e->upgrade().level : 0;
    return GetPlayerMoney() >= GExt::getCost(data, level);
}

// A missing currency, or one that is neither money nor science, gives false. If a row had both
// flags, money would decide.
bool MapLogic::HasEnoughResources(const EngNotation& dataCost, const GCurrency* dataCurrency) const {
    if (dataCurrency == nullptr) return false;
    if (dataCurrency->money) return GetPlayerMoney() >= dataCost;
    if (dataCurrency->science) return GetPlayerScience() >= dataCost;
    return false;
}

bool MapLogic::HasEngineers() const {
    return getGameContext().hasEngineers();
}
int MapLogic::GetFreeEngineers() const {
    return HasEngineers() ? getGameContext().engineers().free : 0;
}
int MapLogic::GetMaxEngineers() const {
    return HasEngineers() ? getGameContext().engineers().maxFree : 0;
}

bool MapLogic::PlayerHasRefillerAt(const GStation* station) const {
    return services_->entity.hasRefillerAtStation(station);
}

bool MapLogic::IsStationBought(const GStation* station) const {
    return station != nullptr && !GetEntitiesWithStation(getGameContext(), station).empty();
}

// Reads the station from the position component of the first entity on the cell, whatever kind
// that entity is; an empty cell gives null.
const GStation* MapLogic::GetStationIdAtPosition(Point pos) const {
    const auto& at = GetEntitiesWithPosition(getGameContext(), pos);
    return at.empty() ? nullptr : at[0]->position().station;
}

// Several entities can share one position, for instance a cell and a weed, so the list is searched
// for the one with the cell component.
GameEntity* MapLogic::GetCell(Point position) const {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), position)) {
        if (e->hasCell()) return e;
    }
    return nullptr;
}

// Returns the cell itself and not just a yes or no. Null covers both a point without a cell and a
// cell taken by an obstacle or a building.
GameEntity* MapLogic::GetFreeCell(Point position) const {
    GameEntity* cell = GetCell(position);
    return cell != nullptr && !cell->hasObstacle() && !cell->hasBuildingLink() ? cell : nullptr;
}

// Stricter than GetFreeCell, as the cell must also have been opened.
bool MapLogic::isCellReady4Building(Point pos) const {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (e->hasCell() && !e->isCellNotOpened() && !e->hasObstacle() && !e->hasBuildingLink()) return true;
    }
    return false;
}

GameEntity* MapLogic::GetObstacle(Point position, bool small) const {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), position)) {
        if (!e->hasObstacle()) continue;
        const int hp = e->obstacle().totalHp;
        // Small means a total of exactly 1 hit point, large means more than 1; a total of 0
        // matches neither. The total is compared, so damage already done does not turn a large
        // obstacle into a small one.
        if (small ? hp == 1 : hp > 1) return e;
    }
    return nullptr;
}

GameEntity* MapLogic::GetBuildingEntityAt(Point pos) const {
    return buildingAt(getGameContext(), pos);
}

GameEntity* MapLogic::GetClickedEntityAt(Point pos) const {
    // A weed is looked for before the building, so on a shared cell the weed gets the click. One
    // already marked as removed is passed over.
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (e->hasWeed() && !e->isRemoved()) return e;
    }
    return GetBuildingEntityAt(pos);
}

bool MapLogic::IsValidPositionForDemolish(Point pos) const {
    return GetBuildingEntityAt(pos) != nullptr;
}

bool MapLogic::CanBuildNewShipAtPosition(Point pos) const {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (!e->hasBuildingLink() || !isType(e->buildingLink().value.get(), BuildingType::Ship)) return true;
    }
    return false;
}

// Decides for one cell what may stand in the way. An obstacle blocks in every mode. A building
// blocks under None, blocks under Soft unless its type is Energy, and does not block under Hard.
// Without an opened cell at the point the answer is false.
bool MapLogic::CanBuildAtPosition(Point pos, BuildingEraseMode eraseMode) const {
    bool opened = false;
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (!e->hasCell() || e->isCellNotOpened()) continue;
        opened = true;
        if (e->hasObstacle()) return false;
        if (!e->hasBuildingLink()) continue;
        const GameEntity* b = e->buildingLink().value.get();
        if (eraseMode == BuildingEraseMode::None) return false;
        if (eraseMode == BuildingEraseMode::Soft && !isType(b, BuildingType::Energy)) return false;
    }
    return opened;
}

bool MapLogic::IsValidPositionForBuilding(Point pos, const GBuilding& data) const {
    return IsValidPositionForBuilding(pos, data, BuildingEraseMode::None, false);
}

bool MapLogic::IsValidPositionForBuilding(Point pos, const GBuilding& data, BuildingEraseMode eraseMode,
                                          bool shouldAttach) const {
    // The footprint grows from pos towards higher x and y, so pos is its lowest corner: a 2 by 1
    // building at (3, 5) needs (3, 5) and (4, 5). One failing cell rejects the whole place.
    for (int i = 0; i < data.size.x; ++i) {
        for (int j = 0; j < data.size.y; ++j) {
            if (!CanBuildAtPosition(pos + Point(i, j), eraseMode)) return false;
        }
    }
    if (shouldAttach && data.type == BuildingType::OreConverter) {
        // Room for a platform beside the converter.
        const Point sides[4] = {pos + Point::left, pos + Point::right * data.size.x, pos + Point::down,
                                pos + Point::up * data.size.y};
        for (const Point& p : sides) {
            if (CanBuildAtPosition(p, BuildingEraseMode::Hard)) return true;
        }
        return false;
    }
    return true;
}

GameEntity* MapLogic::GetCellForBuildingAtPos(const GBuilding& data, Point pos, BuildingEraseMode eraseMode,
                                              bool shouldAttach) const {
    if (!IsValidPositionForBuilding(pos, data, eraseMode, shouldAttach)) return nullptr;
    // A platform that has to attach needs a converter on one of the four cells next to pos. The
    // converter's own counterpart of this rule is in IsValidPositionForBuilding.
    if (shouldAttach && data.type == BuildingType::Ship) {
        bool beside = false;
        for (const Point& side : {Point::left, Point::down, Point::right, Point::up}) {
            if (isType(GetBuildingEntityAt(pos + side), BuildingType::OreConverter)) {
                beside = true;
                break;
            }
        }
        if (!beside) return nullptr;
    }
    // Hands back the first entity listed at the point, which need not be the one with the cell
    // component. FindPlaceForBuilding and FindPlacesToEraseForBuilding use just its position.
    const auto& at = GetEntitiesWithPosition(getGameContext(), pos);
    return at.empty() ? nullptr : at[0];
}

GameEntity* MapLogic::FindCellForBuildingInRadius(const GBuilding& data, Point pos, int r,
                                                  BuildingEraseMode eraseMode, bool shouldAttach) const {
    GameEntity* found = nullptr;
    // Each visited cell overwrites found, so the result depends on the walk ending as soon as the
    // callback returns true.
    walkRing(pos, r, RingWalk::Placement, [&](Point p) {
        found = GetCellForBuildingAtPos(data, p, eraseMode, shouldAttach);
        return found != nullptr;
    });
    return found;
}

GameEntity* MapLogic::FindNearestCellForBuilding(const GBuilding& data, Point pos,
                                                 BuildingEraseMode eraseMode, bool shouldAttach) const {
    // Rings are tried from the centre outwards, so the first hit is on the smallest radius that
    // fits. The limit itself is excluded: a maximum radius of 3 tries 0, 1 and 2.
    for (int r = 0; r < maxRadiusOf(map_); ++r) {
        if (GameEntity* e = FindCellForBuildingInRadius(data, pos, r, eraseMode, shouldAttach)) return e;
    }
    return nullptr;
}

// Writes place on success only; after false the caller's value is unchanged.
bool MapLogic::FindPlaceForBuilding(Point cameraPos, const GBuilding& data, Point& place,
                                    bool shouldAttach) const {
    GameEntity* e = FindNearestCellForBuilding(data, cameraPos, BuildingEraseMode::None, shouldAttach);
    if (e == nullptr || !e->hasPosition()) return false;
    place = e->position().value;
    return true;
}

std::optional<std::vector<Point>> MapLogic::FindPlacesToEraseForBuilding(Point cameraPos,
                                                                         const GBuilding& data,
                                                                         bool shouldAttach) const {
    // Soft is tried over the whole map first, so a farther spot that costs only Energy buildings
    // wins over a nearer one that costs others. Hard is the fallback.
    GameEntity* e = FindNearestCellForBuilding(data, cameraPos, BuildingEraseMode::Soft, shouldAttach);
    if (e == nullptr) e = FindNearestCellForBuilding(data, cameraPos, BuildingEraseMode::Hard, shouldAttach);
    if (e == nullptr || !e->hasPosition()) return std::nullopt;
    const Point origin = e->position().value;
    std::vector<Point> places;
    for (int i = 0; i < data.size.x; ++i) {
        for (int j = 0; j < data.size.y; ++j) {
            const Point p = origin + Point::right * i + Point::up * j;
            // Collects just the cells that would block a plain build, not the full footprint: a 2
            // by 2 place with one cell occupied yields one point.
            if (!CanBuildAtPosition(p, BuildingEraseMode::None)) places.push_back(p);
        }
    }
    // No result therefore means either that no place was found or that the place found needs no
    // clearing.
    if (places.empty()) return std::nullopt;
    return places;
}

GameEntity* MapLogic::FindCellWithObstacleRad(Point pos, int r, bool small) const {
    GameEntity* found = nullptr;
    walkRing(pos, r, RingWalk::Obstacle, [&](Point p) {
        found = GetObstacle(p, small);
        // An obstacle on a station that is not bought is dropped by clearing found, which also
        // lets the walk go on to the next cell.
        if (found != nullptr && (!found->hasPosition() || !IsStationBought(found->position().station)))
            found = nullptr;
        return found != nullptr;
    });
    return found;
}

bool MapLogic::FindObstacle(Point camPos, Point& place, bool small) const {
    for (int r = 0; r < maxRadiusOf(map_); ++r) {
        if (GameEntity* e = FindCellWithObstacleRad(camPos, r, small)) {
            if (!e->hasPosition()) return false;
            place = e->position().value;
            return true;
        }
    }
    return false;
}

// The predicate is asked about every entity on a cell, not just buildings, until one is accepted.
// The free-cell searches below rely on this to look at bare cells.
GameEntity* MapLogic::findBuildingEntity(Point pos, int r,
                                         const std::function<bool(GameEntity&)>& pred) const {
    GameContext& game = getGameContext();
    GameEntity* found = nullptr;
    walkRing(pos, r, RingWalk::Building, [&](Point p) {
        for (GameEntity* e : GetEntitiesWithPosition(game, p)) {
            if (pred(*e)) {
                found = e;
                return true;
            }
        }
        return false;
    });
    return found;
}

GameEntity* MapLogic::findClosestBuildingEntity(Point camPos,
                                                const std::function<bool(GameEntity&)>& fn) const {
    for (int r = 0; r < maxRadiusOf(map_); ++r) {
        if (GameEntity* e = findBuildingEntity(camPos, r, fn)) return e;
    }
    return nullptr;
}

GameEntity* MapLogic::findGoodFreePlace4Factory(Point camPos) const {
    // Room counts for more than distance: the whole map is searched for a cell with four free
    // neighbours before three are accepted, and so on down to one. A distant cell with four
    // therefore beats a near one with three, and a free cell with no free neighbour is not taken.
    for (int k = 4; k >= 1; --k) {
        GameEntity* e = findClosestBuildingEntity(camPos, [this, k](GameEntity& c) {
            if (!c.hasPosition()) return false;
            const Point p = c.position().value;
            if (GetFreeCell(p) == nullptr) return false;
            int free = 0;
            for (const Point& d : Point::directions) free += GetFreeCell(p + d) != nullptr ? 1 : 0;
            return free >= k;
        });
        if (e != nullptr) return e;
    }
    return nullptr;
}

GameEntity* MapLogic::findGoodFreePlace4Building(Point camPos, const GBuilding& data) const {
    // A converter needs room for platforms around it, so its own search is used instead of the
    // footprint test below.
    if (data.type == BuildingType::OreConverter) return findGoodFreePlace4Factory(camPos);
    return findClosestBuildingEntity(camPos, [this, &data](GameEntity& c) {
        // With no height there is no cell to check, so the first entity met is accepted, even one
        // without a position. Callers such as buildBase test for the position themselves.
        if (data.size.y <= 0) return true;
        if (!c.hasPosition()) return false;
        const Point p = c.position().value;
        for (int j = 0; j < data.size.x; ++j) {
            for (int i = 0; i < data.size.y; ++i) {
                // Every cell of the footprint has to be free, counted from the candidate's own
                // position as the lowest corner.
                if (GetFreeCell(p + Point(j, i)) == nullptr) return false;
            }
        }
        return true;
    });
}

// The pair is the cell and its right-hand neighbour; the returned entity marks the left one.
GameEntity* MapLogic::findFree2AdjCells(Point camPos) const {
    return findClosestBuildingEntity(camPos, [this](GameEntity& c) {
        if (!c.hasPosition()) return false;
        const Point p = c.position().value;
        return GetFreeCell(p) != nullptr && GetFreeCell(p + Point::right) != nullptr;
    });
}

GameEntity* MapLogic::findFreeCell(Point camPos) const {
    return findClosestBuildingEntity(camPos, [this](GameEntity& c) {
        return c.hasPosition() && GetFreeCell(c.position().value) != nullptr;
    });
}

std::vector<GameEntity*> MapLogic::getBuildings(const std::function<bool(GameEntity&)>& predicate,
                                                int maxNum) const {
    std::vector<GameEntity*> out;
    for (ecs::Entity* raw : getGameContext().GetGroup(GameMatcher::Building())) {
        // The limit is tested before each candidate, so at most maxNum are returned and a limit of
        // 0 gives an empty list. The predicate is not asked again once the list is full.
        if (static_cast<int>(out.size()) >= maxNum) break;
        auto* e = static_cast<GameEntity*>(raw);
        if (predicate(*e)) out.push_back(e);
    }
    return out;
}

namespace {

GameEntity* randomOf(GameContext& game, const GBuildingType* type) {
    if (type == nullptr) return nullptr;
    // Counted, then walked again to the drawn one: a unit's errand asks this every few seconds and
    // a list of the candidates would be made and dropped each time.
    int count = 0;
    for (GameEntity* e : GetEntitiesWithBuildingType(game, type)) {
        if (e->hasBuilding()) ++count;
    }
    // Leaves before the draw, so the random range is not asked for a number out of an empty span.
    if (count == 0) return nullptr;
    int pick = platform().random().range(0, count);
    for (GameEntity* e : GetEntitiesWithBuildingType(game, type)) {
        // The draw is counted down on entities with a building only, because the left side of the
        // condition is tested first; this keeps the numbering equal to the count above. With a
        // draw of 1, the first match lowers it to 0 and the second is returned.
        if (e->hasBuilding() && pick-- == 0) return e;
    }
    return nullptr;
}

}  // namespace

// The position plays no part: the draw is made among all warehouses on the map. FindWarehouseInRad
// is the search that depends on a place.
GameEntity* MapLogic::getRandomWarehouse(Point /*pos*/) const {
    return randomOf(getGameContext(), GGlobal::warehouseBuildingType);
}

GameEntity* MapLogic::getRandomFactory() const {
    return randomOf(getGameContext(), GGlobal::factoryBuildingType);
}

GameEntity* MapLogic::FindWarehouseInRad(Point pos, int r) const {
    GameEntity* found = nullptr;
    walkRing(pos, r, RingWalk::Warehouse, [&](Point p) {
        found = GetWarehouseAtPos(p);
        return found != nullptr;
    });
    return found;
}

// A warehouse is recognised here by the Battery type of its row, while getRandomWarehouse goes by
// the building type set in GGlobal.
GameEntity* MapLogic::GetWarehouseAtPos(Point point) const {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), point)) {
        if (isType(e, BuildingType::Battery)) return e;
    }
    return nullptr;
}

// If there are several, the first one listed is returned; null means that the type is not set or
// no such building exists.
GameEntity* MapLogic::getTrainEntity() const {
    if (GGlobal::trainBuildingType == nullptr) return nullptr;
    const auto& set = GetEntitiesWithBuildingType(getGameContext(), GGlobal::trainBuildingType);
    return set.empty() ? nullptr : set[0];
}

// Applies the same obstacle and building test as GetFreeCell, but over every positioned cell at
// once. The pointers refer to live entities, so the list describes the level at the moment of the
// call.
std::vector<GameEntity*> MapLogic::getFreeCellsList() const {
    std::vector<GameEntity*> out;
    for (ecs::Entity* raw :
         getGameContext().GetGroup(GameMatcher::AllOf({GameMatcher::Position(), GameMatcher::Cell()}))) {
        auto* e = static_cast<GameEntity*>(raw);
        if (!e->hasBuildingLink() && !e->hasObstacle()) out.push_back(e);
    }
    return out;
}

int MapLogic::getFreeCells() const {
    return static_cast<int>(getFreeCellsList().size());
}

// Takes the first weed in group order, not the nearest. A weed marked as removed can still be in
// the group, hence the extra test.
GameEntity* MapLogic::getWeed() const {
    for (ecs::Entity* raw : getGameContext().GetGroup(GameMatcher::Weed())) {
        auto* e = static_cast<GameEntity*>(raw);
        if (!e->isRemoved()) return e;
    }
    return nullptr;
}

}  // namespace vh
