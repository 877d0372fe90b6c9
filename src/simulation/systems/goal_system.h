#pragma once
// The level's goals: evaluated every step, marked completed once met (never reopened), with their
// progress kept for the task panel. When every goal is met the level is completed and the next
// level opens. Also keeps the Game context's AscensionAvailable current.
#include <vector>
#include "ecs/group.h"
#include "ecs/systems.h"

#include "model/contexts.h"
#include "simulation/change_watch.h"

namespace vh {

class EntityService;

class GoalSystem final : public ecs::System {
  public:
    explicit GoalSystem(Contexts& contexts);
    void Execute() override;

    // Buildings standing on the map for a goal: built (a train entity exists before any train is
    // built) and not removed (an erased building lingers until its view is gone). With data set,
    // only buildings of that row count.
    static int countBuildings(GameContext& game, const GBuildingType* type, const GBuilding* data);

    // The one rule for AscensionAvailable: true while the level has goals, all of them are met,
    // the ascension count is below the current level's `ascension`, no ascension was made since
    // the level was built (the count is still the one it was built with) and none was ever taken
    // on this level (saved, so a level built again does not offer it twice): a completed level
    // offers one ascension. Without entities, nothing was taken and the level was built with 0.
    // Replaces the flag only when it changes.
    static void updateAscensionAvailable(Contexts& contexts, bool allGoalsDone, bool anyGoal,
                                         const EntityService* entities);

  private:
    // True when the goal is met now; writes its progress.
    bool evaluate(OtherEntity& goal);
    void completeLevel();
    // countBuildings, remembered while no building, removal or building type changes.
    int buildingsFor(const GBuildingType* type, const GBuilding* data);

    struct Count {
        const GBuildingType* type;
        const GBuilding* data;
        int n;
    };

    Contexts& contexts_;
    ecs::Group& goals_;
    ecs::Group& stations_;
    ChangeWatch buildings_;
    std::vector<Count> counts_;
};

}  // namespace vh
