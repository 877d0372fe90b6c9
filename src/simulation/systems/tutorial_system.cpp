/*
 * Checks in each step whether a tutorial thread may start, and starts at most one. The tutorial
 * record in the other context is the shared state: while it names an active thread, Execute does
 * nothing, and the thread's runner clears that name when the thread ends. Cells that a thread
 * needs are put in preparedCells_ before startTutorial, because the runner takes them as it
 * starts. Cleanup then drops the start event.
 */
#include "simulation/systems/tutorial_system.h"

#include <algorithm>
#include <memory>

#include "data/records.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "simulation/map_logic.h"
#include "simulation/map_systems.h"
#include "simulation/tutorial.h"

namespace vh {

TutorialSystem::TutorialSystem(Contexts& contexts, Services& /*services*/) : contexts_(contexts) {}

TutorialSystem* TutorialSystem::of(MapLogic& logic) {
    const MapSystems* systems = logic.systems();
    return systems != nullptr ? systems->tutorial() : nullptr;
}

// The completed list is compared letter for letter, while the table lookup ignores ASCII case, so
// callers should pass the id in the spelling that is recorded.
bool TutorialSystem::canStartTutorial(const std::string& id) const {
    const OtherContext& other = contexts_.other();
    if (other.hasTutorial()) {
        const auto& completed = other.tutorial().completed;
        if (completed && std::find(completed->begin(), completed->end(), id) != completed->end())
            return false;
    }
    return Tutorial::findTutorialIndex(id) >= 0;
}

void TutorialSystem::startTutorial(const std::string& id) {
    OtherContext& other = contexts_.other();
    Log::info("tutor_begin " + id);
    Analytics::Custom("tutor_begin", std::string("id"), id);
    auto completed = other.hasTutorial() ? other.tutorial().completed : nullptr;
    if (!completed) completed = std::make_shared<std::vector<std::string>>();
    // The record must name the thread before the event is raised on its entity: a runner that
    // can't find the thread compares active with this id to clear it.
    other.ReplaceTutorial(completed, id);
    other.tutorialEntity()->ReplaceTutorialStartedEvent(id);
}

// Marks a thread as done without running it. The list is copied before the id is added, so holders
// of the old shared list don't see it change.
void TutorialSystem::recordCompleted(const std::string& id) {
    OtherContext& other = contexts_.other();
    auto completed = std::make_shared<std::vector<std::string>>();
    if (other.hasTutorial() && other.tutorial().completed) *completed = *other.tutorial().completed;
    completed->push_back(id);
    other.ReplaceTutorial(completed, std::nullopt);
}

// The swap leaves the member empty, so the cells go to one thread only and a second call returns
// nothing.
std::vector<Point> TutorialSystem::takePreparedCells() {
    std::vector<Point> cells;
    cells.swap(preparedCells_);
    return cells;
}

void TutorialSystem::Execute() {
    OtherContext& other = contexts_.other();
    if (!other.hasTutorial() || other.tutorial().active.has_value()) return;
    // A start would set the active thread and so get in the way of a pending save; the rules wait
    // until saving and resuming are over.
    if (other.isNeedSaveGame() || other.isResumingGame()) return;
    MapLogic* logic = MapLogic::instance;
    // The queries go through the level's MapLogic; another level's (a test's) is not asked.
    if (logic == nullptr || of(*logic) != this) return;
    const TutorialScreen screen = screenSource ? screenSource() : TutorialScreen::None;
    if (screen == TutorialScreen::None) return;

    // One thread at a time: the record holds a single running thread.
    if (screen == TutorialScreen::Map && canStartTutorial("weeds")) {
        // This rule holds on any level; the ones below are for tutorial levels only.
        if (GameEntity* weed = logic->getWeed(); weed != nullptr && weed->hasPosition()) {
            preparedCells_ = {weed->position().value};
            startTutorial("weeds");
            return;
        }
    }
    if (!logic->isTutorialLevel()) return;

    if (screen == TutorialScreen::BuildPanel && canStartTutorial("factory")) {
        const GResearch* ship = GResearch::find("Ship1");
        const GBuilding* converter = GBuilding::find("OreConverter1");
        const GBuilding* platform = GBuilding::find("Ship1");
        if (ship != nullptr && converter != nullptr && platform != nullptr && logic->HasResearch(*ship)) {
            EconomicContext& economic = contexts_.economic();
            // Enough for one converter and four platforms. With costs 100 and 50 that is 300: a
            // player with 120 is raised to 300, one with 500 keeps the 500.
            const EngNotation needed = converter->cost + platform->cost * 4;
            if (economic.money().value < needed) economic.ReplaceMoney(needed);
            const std::vector<Point> cells = Tutorial::collectCells("factory");
            // The thread's cells lie where a player seldom builds before it, but nothing forbids
            // it: what the player paid for there is paid back before it is cleared.
            EngNotation refund = EngNotation::zero;
            for (Point p : cells)
                if (GameEntity* b = logic->GetBuildingEntityAt(p);
                    b != nullptr && !b->isRemoved() && b->hasBuilding() && b->building().data != nullptr)
                    refund = refund + b->building().data->cost;
            if (refund > EngNotation::zero) {
                // Added after the top-up, so the refund comes on top of it: 120 raised to 300 plus
                // a refund of 40 gives 340.
                economic.ReplaceMoney(economic.money().value + refund);
                Log::info("tutorial paid back " + refund.ToString() + " for cleared buildings");
            }
            contexts_.input().CreateEntity().AddInputErase(std::make_shared<std::vector<Point>>(cells));
            startTutorial("factory");
            return;
        }
    }
    if (screen == TutorialScreen::Map) startOnTutorialMap(*logic);
}

// The order of the rules is the order of the threads, but a rule whose extra condition fails lets
// the later ones try. A thread already completed is passed over by canStartTutorial, so each step
// gets one rule further at most.
bool TutorialSystem::startOnTutorialMap(MapLogic& logic) {
    if (canStartTutorial("begin")) {
        startTutorial("begin");
        return true;
    }
    if (canStartTutorial("station") && logic.getOpenedStationsCount() == 1) {
        const std::vector<Point> cells = Tutorial::collectCells("station");
        // A closed cell has no Cell yet, only its mark.
        bool closed = false;
        if (!cells.empty()) {
            for (GameEntity* e : GetEntitiesWithPosition(contexts_.game(), cells.front()))
                closed = closed || e->isCellNotOpened();
        }
        // Without the closed mark there is no station to offer, and the rule fails just as it does
        // when the money is short of the price.
        const GStation* station = closed ? logic.GetStationIdAtPosition(cells.front()) : nullptr;
        if (station != nullptr && contexts_.economic().money().value >= logic.getNextStationPrice(*station)) {
            startTutorial("station");
            return true;
        }
    }
    if (canStartTutorial("upgrade")) {
        startTutorial("upgrade");
        return true;
    }
    if (canStartTutorial("first_research")) {
        startTutorial("first_research");
        return true;
    }
    if (canStartTutorial("erase") && logic.getFreeCells() <= 5) {
        const GBuilding* miner = GBuilding::find("Energy1");
        // The filter also matches buildings without data when the miner row is missing; the null
        // test below keeps that result from being used.
        const std::vector<GameEntity*> miners = logic.getBuildings(
            [miner](GameEntity& e) {
                return e.building().data == miner && !e.isRemoved() && e.hasPosition();
            },
            3);
        if (miner != nullptr && miners.size() >= 3) {
            preparedCells_.clear();
            // The thread's rows without coordinates use these cells one by one in this order.
            for (GameEntity* e : miners) preparedCells_.push_back(e->position().value);
            startTutorial("erase");
            return true;
        }
    }
    if (canStartTutorial("tools") && logic.getFreeCells() <= 10) {
        const Point camera = cameraCellSource ? cameraCellSource() : Point::zero;
        Point place;
        if (!logic.FindObstacle(camera, place, false)) {
            Log::info("can't start tools tutor because all obstacles destroyed");
            // With no obstacle left the thread could not point at anything. Recording it as
            // completed stops this rule from holding again, and the next step can go on to
            // "completed".
            recordCompleted("tools");
            return false;
        }
        startTutorial("tools");
        return true;
    }
    if (canStartTutorial("completed")) {
        const OtherEntity* level = contexts_.other().currentMapLevelEntity();
        if (level != nullptr && level->isCompleted()) {
            startTutorial("completed");
            return true;
        }
    }
    return false;
}

void TutorialSystem::Cleanup() {
    OtherContext& other = contexts_.other();
    OtherEntity* carrier = other.tutorialEntity();
    // The record may not exist yet, and in most steps it carries no event.
    if (carrier != nullptr && carrier->hasTutorialStartedEvent()) carrier->RemoveTutorialStartedEvent();
}

}  // namespace vh
