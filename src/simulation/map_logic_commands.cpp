// MapLogic's player commands, level and developer operations, and map queries.
#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_set>

#include "data/design_data.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "simulation/entity_links.h"
#include "simulation/g_ext.h"
#include "simulation/map_logic.h"
#include "simulation/ring_search.h"
#include "simulation/systems/goal_system.h"

namespace vh {

namespace {

auto pointList(const std::vector<Point>& positions) {
    return std::make_shared<std::vector<Point>>(positions);
}

bool isEnergyBuilding(const GameEntity* b) {
    return b != nullptr && b->hasBuilding() && b->building().data != nullptr &&
           b->building().data->type == BuildingType::Energy;
}

int maxRadiusOf(const LevelData* map) {
    return map != nullptr ? map->maxRadius : 0;
}

bool isType(const GameEntity* b, BuildingType type) {
    return b != nullptr && b->hasBuilding() && b->building().data != nullptr &&
           b->building().data->type == type;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Commands

void MapLogic::PlayerBuild(const GBuilding& building, const std::vector<Point>& positions) {
    getInputContext().CreateEntity().AddInputBuild(&building, pointList(positions));
    runCommandSteps(1);
}

void MapLogic::PlayerBuild(const GBuilding& building, Point position) {
    PlayerBuild(building, std::vector<Point>{position});
}

void MapLogic::PlayerExtendMap(const std::vector<Point>& positions) {
    getInputContext().CreateEntity().AddInputExtendMap(pointList(positions));
    runCommandSteps(1);
}

void MapLogic::PlayerErase(const std::vector<Point>& positions) {
    getInputContext().CreateEntity().AddInputErase(pointList(positions));
    runCommandSteps(1);
}

void MapLogic::PlayerBuyUpgrade(const GUpgrade& data, const std::optional<std::string>& ads) {
    InputEntity& e = getInputContext().CreateEntity();
    e.AddInputBuyUpgrade(&data);
    if (ads.has_value()) {
        e.AddInputWatchRewardedAd(*ads);
        runCommandSteps(1);
    } else {
        e.isApplyReward(true);
        runCommandSteps(2);
    }
}

void MapLogic::PlayerBuyResearch(const GResearch& data) {
    if (linkedEntity<GameEntity>(data.researchEntity) != nullptr) return;
    getInputContext().CreateEntity().AddInputBuyResearch(&data);
    runCommandSteps(1);
}

void MapLogic::playerCollectBuildingReward(Point pos) {
    getInputContext().CreateEntity().AddInputCollectBuildingReward(pos);
    runCommandSteps(1);
}

void MapLogic::PlayerRefill(Point pos) {
    getInputContext().CreateEntity().AddInputRefill(pos);
    runCommandSteps(1);
}

void MapLogic::PlayerRemoveObstacle(GameEntity& entity, RemoveObstacleType type) {
    InputEntity& e = getInputContext().CreateEntity();
    e.AddInputRemoveObstacle(type);
    e.AddInputTargetEntity(GameEntityRef(entity));
    e.isApplyReward(true);
    runCommandSteps(1);
}

void MapLogic::PlayerRemoveObstacleAd(GameEntity& entity, const std::string& placement) {
    InputEntity& e = getInputContext().CreateEntity();
    e.AddInputRemoveObstacle(RemoveObstacleType::Ad);
    e.AddInputTargetEntity(GameEntityRef(entity));
    e.AddInputWatchRewardedAd(placement);
}

void MapLogic::playerRemoveWeed(GameEntity& entity, RemoveObstacleType type) {
    InputEntity& e = getInputContext().CreateEntity();
    e.AddInputRemoveWeed(type);
    e.AddInputTargetEntity(GameEntityRef(entity));
    e.isApplyReward(true);
    runCommandSteps(1);
}

void MapLogic::PlayerRemoveWeedAds(GameEntity& entity, const std::string& placement) {
    InputEntity& e = getInputContext().CreateEntity();
    e.AddInputRemoveWeed(RemoveObstacleType::Ad);
    e.AddInputTargetEntity(GameEntityRef(entity));
    e.AddInputWatchRewardedAd(placement);
    runCommandSteps(1);
}

void MapLogic::playerRemoveWeedMini(GameEntity& entity) {
    InputEntity& e = getInputContext().CreateEntity();
    e.AddInputRemoveWeed(RemoveObstacleType::Ad);
    e.AddInputTargetEntity(GameEntityRef(entity));
    e.isApplyReward(true);
}

void MapLogic::PlayerAscension() {
    GameContext& game = getGameContext();
    if (!game.hasAscensionAvailable() || !game.ascensionAvailable().value) return;
    OtherContext& other = getOtherContext();
    const int value = other.hasAscension() ? other.ascension().value : 0;
    getInputContext().CreateEntity().AddInputAscension(value + 1);
    runCommandSteps(1);
}

void MapLogic::playerBuyNextStation(const EngNotation& price, const GStation& stationData) {
    InputEntity& e = getInputContext().CreateEntity();
    e.AddInputPurchasePrice(price, BuyType::Credits);
    e.isApplyReward(true);
    e.AddInputPurchaseStation(&stationData);
    runCommandSteps(1);
}

void MapLogic::PlayerCheat(CheatType type) {
    getInputContext().CreateEntity().AddInputCheat(type);
    runCommandSteps(1);
}

void MapLogic::saveGameNow() {
    getOtherContext().isNeedSaveGame(true);
    runCommandSteps(1);
}

void MapLogic::addNeedSaveGame() {
    getOtherContext().isNeedSaveGame(true);
}

const GLevel* MapLogic::currentLevel() {
    OtherContext& other = getOtherContext();
    if (OtherEntity* e = other.currentMapLevelEntity()) {
        if (e->hasMapLevel()) return e->mapLevel().data;
    }
    return nullptr;
}

void MapLogic::evaluateAscensionAvailable() {
    const GLevel* level = currentLevel();
    bool allDone = true;
    bool any = false;
    if (level != nullptr) {
        for (ecs::Entity* raw : getOtherContext().GetGroup(OtherMatcher::Goal())) {
            auto* goal = static_cast<OtherEntity*>(raw);
            const GGoal* row = GGoal::find(goal->goal().id);
            if (row == nullptr || row->level != level) continue;
            any = true;
            if (!goal->isCompleted()) allDone = false;
        }
    }
    GoalSystem::updateAscensionAvailable(contexts(), allDone, any);
}

// ---------------------------------------------------------------------------------------------
// Level and developer operations

bool MapLogic::isTutorialLevel() {
    const GLevel* level = currentLevel();
    return level != nullptr && level->tutorial;
}

void MapLogic::CheatCompleteTutorials() {
    OtherContext& other = getOtherContext();
    auto completed = std::make_shared<std::vector<std::string>>();
    if (other.hasTutorial() && other.tutorial().completed != nullptr)
        *completed = *other.tutorial().completed;
    for (const GTutorial* row : GTutorial::items()) {
        if (row->threadId.empty()) continue;
        if (std::find(completed->begin(), completed->end(), row->threadId) == completed->end()) {
            completed->push_back(row->threadId);
        }
    }
    other.ReplaceTutorial(completed, std::nullopt);
    other.isNeedSaveGame(true);
}

void MapLogic::PlayerCheatResearchAll() {
    if (stopTutorialThread) stopTutorialThread();
    CheatCompleteTutorials();
    for (GResearch* r : GResearch::items()) {
        if (linkedEntity<GameEntity>(r->researchEntity) == nullptr) services_->entity.applyResearch(*r);
    }
}

void MapLogic::buildBase() {
    PlayerCheatResearchAll();
    for (int i = 0; i < 10; ++i) PlayerCheat(CheatType::AddResources);

    const auto buildAt = [this](GBuilding* row, GameEntity* place) {
        if (row == nullptr || place == nullptr || !place->hasPosition()) return;
        PlayerBuild(*row, place->position().value);
    };
    if (GameEntity* place = findGoodFreePlace4Factory(Point::zeroVector)) {
        const Point origin = place->position().value;
        PlayerBuild(GBuilding::get("OreConverter1"), origin);
        int n = 0;
        for (const Point& side : Point::getPositionFromDirections(origin)) {
            n = n % 14 + 1;
            if (GetFreeCell(side) == nullptr) continue;
            // A shorter design table simply gets fewer platform kinds.
            if (GBuilding* ship = GBuilding::getOrDefault("Ship" + std::to_string(n)))
                PlayerBuild(*ship, side);
        }
    }
    for (const char* id : {"refiller1", "Engineers1"}) {
        if (GBuilding* row = GBuilding::getOrDefault(id))
            buildAt(row, findGoodFreePlace4Building(Point::zeroVector, *row));
    }
    const auto each = [&](BuildingType type, int times) {
        for (GBuilding* row : GBuilding::items()) {
            if (row->type != type) continue;
            for (int i = 0; i < times; ++i) buildAt(row, findGoodFreePlace4Building(Point::zeroVector, *row));
        }
    };
    each(BuildingType::Office, 1);
    each(BuildingType::Research, 1);
    each(BuildingType::Battery, 1);
    each(BuildingType::Energy, 5);
    if (GBuilding* train = GBuilding::getOrDefault("train1")) PlayerBuild(*train, Point::zeroVector);
}

// ---------------------------------------------------------------------------------------------
// Queries

int MapLogic::getOpenedStationsCount() {
    return static_cast<int>(getGameContext().GetGroup(GameMatcher::Station()).count());
}

EngNotation MapLogic::getNextStationPrice(const GStation& stationData) {
    if (!stationData.fixedCost.empty()) return EngNotation(stationData.fixedCost);
    int n = 0;
    for (ecs::Entity* raw : getGameContext().GetGroup(GameMatcher::Station())) {
        const GStation* s = static_cast<GameEntity*>(raw)->station().station;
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
    const std::string& text = level != nullptr && level->id == "level0" ? cost.level0Cost : cost.cost;
    return EngNotation(text) * static_cast<double>(stationData.baseCostK);
}

int MapLogic::GetResearchLevel() {
    int deepest = 0;
    for (ecs::Entity* raw : getGameContext().GetGroup(GameMatcher::Research())) {
        const GResearch* r = static_cast<GameEntity*>(raw)->research().data;
        if (r != nullptr) deepest = std::max(deepest, r->deep);
    }
    OtherContext& other = getOtherContext();
    return deepest + 100 * (other.hasAscension() ? other.ascension().value : 0);
}

bool MapLogic::HasResearch(const GResearch& research) {
    return linkedEntity<GameEntity>(research.researchEntity) != nullptr;
}

void MapLogic::iterateAvailableResearches(const std::function<void(const GResearch&, bool)>& fn) {
    std::unordered_set<const GResearch*> now;
    for (const GResearch* r : GResearch::items()) {
        if (HasResearch(*r)) continue;
        if (r->prev == nullptr || HasResearch(*r->prev)) {
            now.insert(r);
            fn(*r, true);
        }
    }
    for (const GResearch* r : GResearch::items()) {
        if (!HasResearch(*r) && r->prev != nullptr && now.count(r->prev) != 0) fn(*r, false);
    }
}

bool MapLogic::IsRefillerOpened() {
    for (const GResearch* r : GResearch::items()) {
        if (GExt::Contains(r->buildings, "Refiller1")) return HasResearch(*r);
    }
    return false;
}

EngNotation MapLogic::GetPlayerMoney() {
    return getEconomicContext().money().value;
}
EngNotation MapLogic::GetPlayerScience() {
    return getEconomicContext().science().value;
}
const ScienceStatsComponent& MapLogic::GetPlayerScienceStats() {
    return getEconomicContext().scienceStats();
}
int MapLogic::GetPlayerGold() {
    return getGameContext().hasGold() ? getGameContext().gold().value : 0;
}
int MapLogic::getWeedTools() {
    return getGameContext().hasWeedTools() ? getGameContext().weedTools().value : 0;
}

bool MapLogic::isEnoughMoney(const GUpgrade& data) {
    GameEntity* e = linkedEntity<GameEntity>(data.upgradeEntity);
    const int level = e != nullptr && e->hasUpgrade() ? e->upgrade().level : 0;
    return GetPlayerMoney() >= GExt::getCost(data, level);
}

bool MapLogic::HasEnoughResources(const EngNotation& dataCost, const GCurrency* dataCurrency) {
    if (dataCurrency == nullptr) return false;
    if (dataCurrency->money) return GetPlayerMoney() >= dataCost;
    if (dataCurrency->science) return GetPlayerScience() >= dataCost;
    return false;
}

bool MapLogic::HasEngineers() {
    return getGameContext().hasEngineers();
}
int MapLogic::GetFreeEngineers() {
    return HasEngineers() ? getGameContext().engineers().free : 0;
}
int MapLogic::GetMaxEngineers() {
    return HasEngineers() ? getGameContext().engineers().maxFree : 0;
}

bool MapLogic::PlayerHasRefillerAt(const GStation* station) {
    return services_->entity.hasRefillerAtStation(station);
}

bool MapLogic::IsStationBought(const GStation* station) {
    return station != nullptr && !GetEntitiesWithStation(getGameContext(), station).empty();
}

const GStation* MapLogic::GetStationIdAtPosition(Point pos) {
    const auto& at = GetEntitiesWithPosition(getGameContext(), pos);
    return at.empty() ? nullptr : at[0]->position().station;
}

GameEntity* MapLogic::GetCell(Point position) {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), position)) {
        if (e->hasCell()) return e;
    }
    return nullptr;
}

GameEntity* MapLogic::GetFreeCell(Point position) {
    GameEntity* cell = GetCell(position);
    return cell != nullptr && !cell->hasObstacle() && !cell->hasBuildingLink() ? cell : nullptr;
}

bool MapLogic::isCellReady4Building(Point pos) {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (e->hasCell() && !e->isCellNotOpened() && !e->hasObstacle() && !e->hasBuildingLink()) return true;
    }
    return false;
}

GameEntity* MapLogic::GetObstacle(Point position, bool small) {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), position)) {
        if (!e->hasObstacle()) continue;
        const int hp = e->obstacle().totalHp;
        if (small ? hp == 1 : hp > 1) return e;
    }
    return nullptr;
}

GameEntity* MapLogic::GetBuildingEntityAt(Point pos) {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (e->hasBuildingLink()) return e->buildingLink().value.get();
    }
    return nullptr;
}

GameEntity* MapLogic::GetClickedEntityAt(Point pos) {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (e->hasWeed() && !e->isRemoved()) return e;
    }
    return GetBuildingEntityAt(pos);
}

bool MapLogic::IsValidPositionForDemolish(Point pos) {
    return GetBuildingEntityAt(pos) != nullptr;
}

bool MapLogic::CanBuildNewShipAtPosition(Point pos) {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (!e->hasBuildingLink() || !isType(e->buildingLink().value.get(), BuildingType::Ship)) return true;
    }
    return false;
}

bool MapLogic::CanBuildAtPosition(Point pos, BuildingEraseMode eraseMode) {
    bool opened = false;
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), pos)) {
        if (!e->hasCell() || e->isCellNotOpened()) continue;
        opened = true;
        if (e->hasObstacle()) return false;
        if (!e->hasBuildingLink()) continue;
        const GameEntity* b = e->buildingLink().value.get();
        if (eraseMode == BuildingEraseMode::None) return false;
        if (eraseMode == BuildingEraseMode::Soft && !isEnergyBuilding(b)) return false;
    }
    return opened;
}

bool MapLogic::IsValidPositionForBuilding(Point pos, const GBuilding& data) {
    return IsValidPositionForBuilding(pos, data, BuildingEraseMode::None, false);
}

bool MapLogic::IsValidPositionForBuilding(Point pos, const GBuilding& data, BuildingEraseMode eraseMode,
                                          bool shouldAttach) {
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
                                              bool shouldAttach) {
    if (!IsValidPositionForBuilding(pos, data, eraseMode, shouldAttach)) return nullptr;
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
    const auto& at = GetEntitiesWithPosition(getGameContext(), pos);
    return at.empty() ? nullptr : at[0];
}

GameEntity* MapLogic::FindCellForBuildingInRadius(const GBuilding& data, Point pos, int r,
                                                  BuildingEraseMode eraseMode, bool shouldAttach) {
    GameEntity* found = nullptr;
    walkRing(pos, r, RingWalk::Placement, [&](Point p) {
        found = GetCellForBuildingAtPos(data, p, eraseMode, shouldAttach);
        return found != nullptr;
    });
    return found;
}

GameEntity* MapLogic::FindNearestCellForBuilding(const GBuilding& data, Point pos,
                                                 BuildingEraseMode eraseMode, bool shouldAttach) {
    for (int r = 0; r < maxRadiusOf(map_); ++r) {
        if (GameEntity* e = FindCellForBuildingInRadius(data, pos, r, eraseMode, shouldAttach)) return e;
    }
    return nullptr;
}

bool MapLogic::FindPlaceForBuilding(Point cameraPos, const GBuilding& data, Point& place, bool shouldAttach) {
    GameEntity* e = FindNearestCellForBuilding(data, cameraPos, BuildingEraseMode::None, shouldAttach);
    if (e == nullptr || !e->hasPosition()) return false;
    place = e->position().value;
    return true;
}

std::optional<std::vector<Point>> MapLogic::FindPlacesToEraseForBuilding(Point cameraPos,
                                                                         const GBuilding& data,
                                                                         bool shouldAttach) {
    GameEntity* e = FindNearestCellForBuilding(data, cameraPos, BuildingEraseMode::Soft, shouldAttach);
    if (e == nullptr) e = FindNearestCellForBuilding(data, cameraPos, BuildingEraseMode::Hard, shouldAttach);
    if (e == nullptr || !e->hasPosition()) return std::nullopt;
    const Point origin = e->position().value;
    std::vector<Point> places;
    for (int i = 0; i < data.size.x; ++i) {
        for (int j = 0; j < data.size.y; ++j) {
            const Point p = origin + Point::right * i + Point::up * j;
            if (!CanBuildAtPosition(p, BuildingEraseMode::None)) places.push_back(p);
        }
    }
    if (places.empty()) return std::nullopt;
    return places;
}

GameEntity* MapLogic::FindCellWithObstacleRad(Point pos, int r, bool small) {
    GameEntity* found = nullptr;
    walkRing(pos, r, RingWalk::Obstacle, [&](Point p) {
        found = GetObstacle(p, small);
        return found != nullptr;
    });
    return found;
}

bool MapLogic::FindObstacle(Point camPos, Point& place, bool small) {
    for (int r = 0; r < maxRadiusOf(map_); ++r) {
        if (GameEntity* e = FindCellWithObstacleRad(camPos, r, small)) {
            if (!e->hasPosition()) return false;
            place = e->position().value;
            return true;
        }
    }
    return false;
}

GameEntity* MapLogic::findBuildingEntity(Point pos, int r, const std::function<bool(GameEntity&)>& pred) {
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

GameEntity* MapLogic::findClosestBuildingEntity(Point camPos, const std::function<bool(GameEntity&)>& fn) {
    for (int r = 0; r < maxRadiusOf(map_); ++r) {
        if (GameEntity* e = findBuildingEntity(camPos, r, fn)) return e;
    }
    return nullptr;
}

GameEntity* MapLogic::findGoodFreePlace4Factory(Point camPos) {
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

GameEntity* MapLogic::findGoodFreePlace4Building(Point camPos, const GBuilding& data) {
    if (data.type == BuildingType::OreConverter) return findGoodFreePlace4Factory(camPos);
    return findClosestBuildingEntity(camPos, [this, &data](GameEntity& c) {
        if (data.size.y <= 0) return true;
        if (!c.hasPosition()) return false;
        const Point p = c.position().value;
        for (int j = 0; j < data.size.x; ++j) {
            for (int i = 0; i < data.size.y; ++i) {
                if (GetFreeCell(p + Point(j, i)) == nullptr) return false;
            }
        }
        return true;
    });
}

GameEntity* MapLogic::findFree2AdjCells(Point camPos) {
    return findClosestBuildingEntity(camPos, [this](GameEntity& c) {
        if (!c.hasPosition()) return false;
        const Point p = c.position().value;
        return GetFreeCell(p) != nullptr && GetFreeCell(p + Point::right) != nullptr;
    });
}

GameEntity* MapLogic::findFreeCell(Point camPos) {
    return findClosestBuildingEntity(camPos, [this](GameEntity& c) {
        return c.hasPosition() && GetFreeCell(c.position().value) != nullptr;
    });
}

std::vector<GameEntity*> MapLogic::getBuildings(const std::function<bool(GameEntity&)>& predicate,
                                                int maxNum) {
    std::vector<GameEntity*> out;
    for (ecs::Entity* raw : getGameContext().GetGroup(GameMatcher::Building())) {
        if (static_cast<int>(out.size()) >= maxNum) break;
        auto* e = static_cast<GameEntity*>(raw);
        if (predicate(*e)) out.push_back(e);
    }
    return out;
}

namespace {

GameEntity* randomOf(GameContext& game, const GBuildingType* type) {
    if (type == nullptr) return nullptr;
    std::vector<GameEntity*> candidates;
    for (GameEntity* e : GetEntitiesWithBuildingType(game, type)) {
        if (e->hasBuilding()) candidates.push_back(e);
    }
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<size_t>(platform().random().range(0, static_cast<int>(candidates.size())))];
}

}  // namespace

GameEntity* MapLogic::getRandomWarehouse(Point /*pos*/) {
    return randomOf(getGameContext(), GGlobal::warehouseBuildingType);
}

GameEntity* MapLogic::getRandomFactory() {
    return randomOf(getGameContext(), GGlobal::factoryBuildingType);
}

GameEntity* MapLogic::FindWarehouseInRad(Point pos, int r) {
    GameEntity* found = nullptr;
    walkRing(pos, r, RingWalk::Warehouse, [&](Point p) {
        found = GetWarehouseAtPos(p);
        return found != nullptr;
    });
    return found;
}

GameEntity* MapLogic::GetWarehouseAtPos(Point point) {
    for (GameEntity* e : GetEntitiesWithPosition(getGameContext(), point)) {
        if (isType(e, BuildingType::Battery)) return e;
    }
    return nullptr;
}

GameEntity* MapLogic::getTrainEntity() {
    if (GGlobal::trainBuildingType == nullptr) return nullptr;
    const auto& set = GetEntitiesWithBuildingType(getGameContext(), GGlobal::trainBuildingType);
    return set.empty() ? nullptr : set[0];
}

std::vector<GameEntity*> MapLogic::getFreeCellsList() {
    std::vector<GameEntity*> out;
    for (ecs::Entity* raw :
         getGameContext().GetGroup(GameMatcher::AllOf({GameMatcher::Position(), GameMatcher::Cell()}))) {
        auto* e = static_cast<GameEntity*>(raw);
        if (!e->hasBuildingLink() && !e->hasObstacle()) out.push_back(e);
    }
    return out;
}

int MapLogic::getFreeCells() {
    return static_cast<int>(getFreeCellsList().size());
}

GameEntity* MapLogic::getWeed() {
    for (ecs::Entity* raw : getGameContext().GetGroup(GameMatcher::Weed())) {
        auto* e = static_cast<GameEntity*>(raw);
        if (!e->isRemoved()) return e;
    }
    return nullptr;
}

}  // namespace vh
