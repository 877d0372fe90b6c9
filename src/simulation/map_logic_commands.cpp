// MapLogic's player commands and its level and developer operations.
#include <algorithm>
#include <memory>

#include "data/design_data.h"
#include "platform/log.h"
#include "platform/shell.h"
#include "simulation/entity_links.h"
#include "simulation/map_logic.h"
#include "simulation/save/save_store.h"
#include "simulation/systems/goal_system.h"

namespace vh {

namespace {

// Copies the caller's cells into a new shared vector, so the input entity holds a list of its own.
// A reference would not do: the single-cell PlayerBuild passes a temporary that is gone once the
// call ends.
auto pointList(const std::vector<Point>& positions) {
    return std::make_shared<std::vector<Point>>(positions);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Commands

void MapLogic::PlayerBuild(const GBuilding& building, const std::vector<Point>& positions) {
    // The input is attached before the steps run, so they find it complete. Positions are copied,
    // but the building goes in by address, so its row must outlive the input.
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

// One entity carries the purchase, and the second argument picks how it is paid out. With a
// placement the entity also asks for a rewarded ad and one step is run; without one the reward
// flag is set at once and two steps are run. The test is has_value, so an empty string still takes
// the ad path.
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
    // A research with a linked entity is already owned, the same test as HasResearch. Returning
    // here keeps a repeated call from creating a second purchase input.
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
    // Type and target sit on the same input entity, since together they describe one removal.
    e.AddInputTargetEntity(GameEntityRef(entity));
    e.isApplyReward(true);
    runCommandSteps(1);
}

void MapLogic::PlayerRemoveObstacleAd(GameEntity& entity, const std::string& placement) {
    InputEntity& e = getInputContext().CreateEntity();
    e.AddInputRemoveObstacle(RemoveObstacleType::Ad);
    e.AddInputTargetEntity(GameEntityRef(entity));
    // The ad request takes the place of the reward flag that PlayerRemoveObstacle sets itself.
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
    // Shares the Ad type with PlayerRemoveWeedAds, but sets the reward flag directly and attaches
    // no ad request.
    e.AddInputRemoveWeed(RemoveObstacleType::Ad);
    e.AddInputTargetEntity(GameEntityRef(entity));
    e.isApplyReward(true);
}

void MapLogic::PlayerAscension() {
    GameContext& game = getGameContext();
    if (!game.hasAscensionAvailable() || !game.ascensionAvailable().value) return;
    OtherContext& other = getOtherContext();
    // A missing component counts as zero ascensions, so the first request carries 1, and a player
    // at 2 asks for 3.
    const int value = other.hasAscension() ? other.ascension().value : 0;
    getInputContext().CreateEntity().AddInputAscension(value + 1);
    runCommandSteps(1);
}

// Takes the price as given and does not compare it with the player's money here;
// getNextStationPrice is the query that works one out.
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

// Raises the same flag as addNeedSaveGame, but also runs a step at once instead of leaving the
// flag for a later one.
void MapLogic::saveGameNow() {
    getOtherContext().isNeedSaveGame(true);
    runCommandSteps(1);
}

void MapLogic::openLevel(const GLevel& level) {
    if (Shell::restarting()) {
        Log::warning("openLevel " + level.id + ": a full reload is already pending");
        return;
    }
    // The new record is built from the last save, so the running game is saved first; otherwise
    // the switch would start from an older state.
    saveGameNow();
    std::shared_ptr<PlayerSave> next = SaveStore::createNewGame(SaveStore::getLastSave(), false);
    next->shared.currentLevel3 = level.id;
    if (!SaveStore::SetPlayerSave(next)) {
        // The file still holds the old level: reloading now would start it again as if nothing
        // had been asked.
        Log::error("openLevel " + level.id + ": the new record could not be written");
        return;
    }
    Shell::fullReload();
}

void MapLogic::addNeedSaveGame() {
    getOtherContext().isNeedSaveGame(true);
}

// Gives null when there is no current level entity or it carries no map level, so callers have to
// test the result before reading the row.
const GLevel* MapLogic::currentLevel() const {
    OtherContext& other = getOtherContext();
    if (OtherEntity* e = other.currentMapLevelEntity()) {
        if (e->hasMapLevel()) return e->mapLevel().data;
    }
    return nullptr;
}

// Walks the goals and passes on two answers, because allDone starts true and would also hold for a
// level without goals. With two goals here and one completed, allDone is false and any is true;
// with no level loaded they stay true and false.
void MapLogic::evaluateAscensionAvailable() {
    const GLevel* level = currentLevel();
    bool allDone = true;
    bool any = false;
    if (level != nullptr) {
        for (ecs::Entity* raw : getOtherContext().GetGroup(OtherMatcher::Goal())) {
            auto* goal = static_cast<OtherEntity*>(raw);
            const GGoal* row = GGoal::find(goal->goal().id);
            // Goals of other levels, and ids that no longer have a row, are passed over so that
            // they cannot hold back this level. Rows are matched by address, not by id.
            if (row == nullptr || row->level != level) continue;
            any = true;
            if (!goal->isCompleted()) allDone = false;
        }
    }
    GoalSystem::updateAscensionAvailable(contexts(), allDone, any, &services().entity);
}

// ---------------------------------------------------------------------------------------------
// Level and developer operations

bool MapLogic::isTutorialLevel() const {
    const GLevel* level = currentLevel();
    return level != nullptr && level->tutorial;
}

void MapLogic::CheatCompleteTutorials() {
    OtherContext& other = getOtherContext();
    // Works on a fresh copy, so the list held by the component stays unchanged until
    // ReplaceTutorial swaps in the new one.
    auto completed = std::make_shared<std::vector<std::string>>();
    if (other.hasTutorial() && other.tutorial().completed != nullptr)
        *completed = *other.tutorial().completed;
    for (const GTutorial* row : GTutorial::items()) {
        if (row->threadId.empty()) continue;
        // Several rows may share a thread id; the search keeps a second one from being appended
        // again.
        if (std::find(completed->begin(), completed->end(), row->threadId) == completed->end()) {
            completed->push_back(row->threadId);
        }
    }
    other.ReplaceTutorial(completed, std::nullopt);
    other.isNeedSaveGame(true);
}

void MapLogic::PlayerCheatResearchAll() {
    // The callback may be unset. A running tutorial is stopped before its thread is marked as
    // completed.
    if (stopTutorialThread) stopTutorialThread();
    CheatCompleteTutorials();
    for (GResearch* r : GResearch::items()) {
        // Applies the research directly through the entity service instead of PlayerBuyResearch,
        // so no purchase input is made. Those already owned are skipped.
        if (linkedEntity<GameEntity>(r->researchEntity) == nullptr) services_->entity.applyResearch(*r);
    }
}

// Research and resources come first, then the converter with its platforms, then the other
// buildings. PlayerBuild runs a step after each placement, and the free places are searched for
// one at a time between them.
void MapLogic::buildBase() {
    PlayerCheatResearchAll();
    for (int i = 0; i < 10; ++i) PlayerCheat(CheatType::AddResources);

    // Accepts a missing row or a failed search and skips that building, so a small table or a full
    // map does not stop the rest.
    const auto buildAt = [this](GBuilding* row, GameEntity* place) {
        if (row == nullptr || place == nullptr || !place->hasPosition()) return;
        PlayerBuild(*row, place->position().value);
    };
    if (GameEntity* place = findGoodFreePlace4Factory(Point::zeroVector)) {
        const Point origin = place->position().value;
        PlayerBuild(GBuilding::get("OreConverter1"), origin);
        int n = 0;
        for (const Point& side : Point::getPositionFromDirections(origin)) {
            // Cycles through 1 to 14: 0 gives 1, 13 gives 14, and 14 gives 1 again. It moves on
            // before the cell is tested, so a blocked side uses up its number; if the first side
            // is blocked, the second gets Ship2.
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
            // The place is looked up again for each copy, since the one just built may have taken
            // the previous cell.
            for (int i = 0; i < times; ++i) buildAt(row, findGoodFreePlace4Building(Point::zeroVector, *row));
        }
    };
    each(BuildingType::Office, 1);
    each(BuildingType::Research, 1);
    each(BuildingType::Battery, 1);
    each(BuildingType::Energy, 5);
    // The train goes straight to the zero point, without a search for free cells.
    if (GBuilding* train = GBuilding::getOrDefault("train1")) PlayerBuild(*train, Point::zeroVector);
}

}  // namespace vh
