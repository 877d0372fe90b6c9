#pragma once
// Builds the whole level from a save record and the level's layout, once, before the first step.
// The record is read, never changed. Whatever in the record the layout or the design data no
// longer has is logged and left out; the level still builds.
#include <memory>
#include <unordered_set>

#include "data/level_data.h"
#include "data/static_database.h"
#include "ecs/systems.h"
#include "model/contexts.h"
#include "simulation/save/player_save.h"
#include "values/point.h"

namespace vh {

class Services;
class EntityService;
class EconomicService;

class CreateGameSystem final : public ecs::System {
  public:
    // The layout is the services' level.
    CreateGameSystem(Contexts& contexts, Services& services, StaticDatabase* db,
                     std::shared_ptr<PlayerSave> save);
    void Initialize() override;
    void TearDown() override;

  private:
    void createShared(const GLevel* level);
    void createCells();
    void createPrototypes(const GLevel* level);
    void createBuildings();
    void createWeeds(const GLevel* level);
    void createGoals(const GLevel* level);

    Contexts& contexts_;
    EntityService* entityService_;
    EconomicService* economicService_;
    StaticDatabase* db_;
    std::shared_ptr<PlayerSave> save_;
    LevelData* map_;
    std::unordered_set<Point> cells_;
};

}  // namespace vh
