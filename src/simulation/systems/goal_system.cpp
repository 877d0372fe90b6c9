/*
 * Measures each open goal against money, stations or buildings, and turns the result into goal,
 * level and ascension flags. Execute drives it: evaluate writes the progress and reports whether
 * the goal is met, and the count of goals still open decides whether completeLevel runs. The
 * ascension flag is refreshed last, from the same count, so a goal met in this step already counts
 * for it. Building counts are shared between goals through counts_, which is emptied when the
 * building watch reports a change.
 */
#include "simulation/systems/goal_system.h"

#include "data/records.h"
#include "simulation/entity_links.h"
#include "simulation/entity_service.h"

namespace vh {

namespace {

// Whole counts are wrapped with exponent 0, so they share the progress type used for money.
EngNotation count(int n) {
    return EngNotation(static_cast<double>(n), 0);
}

// Rewritten only on a change, so listeners of the panel hear real progress only.
void writeState(OtherEntity& goal, const EngNotation& current, const EngNotation& total) {
    if (goal.hasGoalState()) {
        const GoalStateComponent& s = goal.goalState();
        if (s.current == current && s.total == total) return;
    }
    goal.ReplaceGoalState(current, total);
}

}  // namespace

// Station goals read the group's size directly, so the watch covers just the groups behind the
// building counts.
GoalSystem::GoalSystem(Contexts& contexts)
    : contexts_(contexts),
      goals_(contexts.other().GetGroup(OtherMatcher::Goal())),
      stations_(contexts.game().GetGroup(GameMatcher::Station())),
      // What countBuildings reads: the type index (kept by BuildingType), Building and Removed.
      buildings_({&contexts.game().GetGroup(GameMatcher::BuildingType()),
                  &contexts.game().GetGroup(GameMatcher::Building()),
                  &contexts.game().GetGroup(GameMatcher::Removed())}) {}

int GoalSystem::buildingsFor(const GBuildingType* type, const GBuilding* data) {
    // The watch has to be asked before the lookup, or a count from before a change would be
    // returned.
    if (buildings_.needsRun(0.0)) counts_.clear();
    // Type and row together form the key: a goal for a whole type (null row) and one for a single
    // row of that type keep separate entries.
    for (const Count& c : counts_) {
        if (c.type == type && c.data == data) return c.n;
    }
    const int n = countBuildings(contexts_.game(), type, data);
    counts_.push_back({type, data, n});
    return n;
}

int GoalSystem::countBuildings(GameContext& game, const GBuildingType* type, const GBuilding* data) {
    int n = 0;
    for (GameEntity* e : GetEntitiesWithBuildingType(game, type)) {
        if (!e->hasBuilding() || e->isRemoved()) continue;
        if (data != nullptr && e->building().data != data) continue;
        ++n;
    }
    return n;
}

bool GoalSystem::evaluate(OtherEntity& goal) {
    if (goal.hasGoalCollectCredits()) {
        const EngNotation& money = contexts_.economic().money().value;
        const EngNotation value = goal.goalCollectCredits().value;
        // Having exactly the wanted sum is enough, and the goal does not spend it.
        const bool done = value <= money;
        writeState(goal, money, value);
        return done;
    }
    if (goal.hasGoalStations()) {
        const int n = static_cast<int>(stations_.count());
        const int wanted = goal.goalStations().count;
        writeState(goal, count(n), count(wanted));
        return n >= wanted;
    }
    if (goal.hasGoalBuildingType()) {
        const GoalBuildingTypeComponent g = goal.goalBuildingType();
        const int n = buildingsFor(g.type, nullptr);
        writeState(goal, count(n), count(g.count));
        return n >= g.count;
    }
    if (goal.hasGoalBuilding()) {
        const GoalBuildingComponent g = goal.goalBuilding();
        // Without a building row there is no type to look up, so progress shows 0.
        const int n = g.data != nullptr ? buildingsFor(g.data->_type, g.data) : 0;
        writeState(goal, count(n), count(g.count));
        return n >= g.count;
    }
    // A goal of a kind this build does not know stays open.
    return false;
}

void GoalSystem::Execute() {
    OtherContext& other = contexts_.other();
    int uncompleted = 0;
    bool completedNow = false;
    for (ecs::Entity* raw : goals_) {
        auto* goal = static_cast<OtherEntity*>(raw);
        // A completed goal is passed over once it has progress to show; one without a GoalState is
        // evaluated so that the panel gets its numbers.
        if (goal->isCompleted() && goal->hasGoalState()) continue;
        ++uncompleted;
        if (!evaluate(*goal)) continue;
        // Taken back at once, so with one open goal that is met now the count goes 0, 1, 0 and the
        // level completes in this same step.
        --uncompleted;
        goal->isCompleted(true);
        completedNow = true;
    }
    if (completedNow) other.isNeedSaveGame(true);
    if (uncompleted == 0) completeLevel();
    updateAscensionAvailable(contexts_, uncompleted == 0, goals_.count() > 0, EntityService::instance);
}

void GoalSystem::completeLevel() {
    OtherContext& other = contexts_.other();
    OtherEntity* level = other.currentMapLevelEntity();
    if (level == nullptr) return;
    // Only the step that changes the level's state saves; a completed level staying open does not
    // rewrite the file every step.
    bool changed = false;
    if (!level->isCompleted()) {
        level->isCompleted(true);
        changed = true;
    }
    const GLevel* row = level->hasMapLevel() ? level->mapLevel().data : nullptr;
    // The last level has no next row, and its own completion has already requested the save
    // above...
    if (row == nullptr || row->next == nullptr) return;
    if (OtherEntity* next = linkedEntity<OtherEntity>(row->next->levelEntity)) {
        if (!next->isAvailable()) {
            next->isAvailable(true);
            changed = true;
        }
    }
    if (changed) other.isNeedSaveGame(true);
}

// Static and fed by arguments, so it can be applied outside the goal loop with the same rule.
void GoalSystem::updateAscensionAvailable(Contexts& contexts, bool allGoalsDone, bool anyGoal,
                                          const EntityService* entities) {
    GameContext& game = contexts.game();
    OtherContext& other = contexts.other();
    bool available = false;
    if (allGoalsDone && anyGoal) {
        const OtherEntity* level = other.currentMapLevelEntity();
        const GLevel* row = level != nullptr && level->hasMapLevel() ? level->mapLevel().data : nullptr;
        const int ascension = other.hasAscension() ? other.ascension().value : 0;
        const int builtWith = entities != nullptr ? entities->levelAscension() : 0;
        // With a row limit of 2 and a level built at count 0, count 0 gives an offer. Taking it
        // makes the count 1, which no longer equals 0, so the offer ends. After a rebuild at 1 the
        // numbers fit again, and the ascendedOn check is what refuses.
        available = row != nullptr && ascension < row->ascension && ascension == builtWith &&
                    (entities == nullptr || !entities->ascendedOn(row->id));
    }
    if (!game.hasAscensionAvailable() || game.ascensionAvailable().value != available) {
        game.ReplaceAscensionAvailable(available);
    }
}

}  // namespace vh
