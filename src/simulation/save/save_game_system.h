#pragma once
// Answers a save request at the end of the step: captures the whole progress from the live
// entities into a fresh record and hands it out as a SaveGame event.
#include <functional>
#include <memory>
#include <vector>

#include "ecs/reactive_system.h"
#include "model/contexts.h"
#include "simulation/save/player_save.h"

namespace vh {

class EntityService;
class Services;

// The capture helpers, one per part of the record.
struct SaveGameService {
    static void SaveMap(Contexts& contexts, EntityService& entities, MapSave& map);
    static void SaveEngineers(Contexts& contexts, EntityService& entities, MapSave& map);
    static void SaveResearches(Contexts& contexts, MapSave& map);
    static void SaveUpgrades(Contexts& contexts, MapSave& map);
    static void SaveTutorial(Contexts& contexts, TutorialSave& tutorial);
    static void SaveBuildingsProto(Contexts& contexts, BuildingsProtoSave& proto);
    static void SaveShared(Contexts& contexts, EntityService& entities, SharedSave& shared);
    static void SaveEconomic(Contexts& contexts, EconomicSave& s);

    // The whole record as the save system captures it, without the request bookkeeping.
    static std::shared_ptr<PlayerSave> capture(Contexts& contexts, EntityService& entities);

    // Where the camera and the build panel stand; the map screen installs it. Without one the
    // record keeps the default view (still marked as captured from a running level).
    static inline std::function<ViewSave()> viewSource;
};

class SaveGameSystem final : public ecs::ReactiveSystem<OtherEntity> {
  public:
    SaveGameSystem(Contexts& contexts, Services& services);
    using ecs::ReactiveSystem<OtherEntity>::Execute;

  protected:
    bool Filter(OtherEntity& entity) override { return entity.isNeedSaveGame(); }
    void Execute(std::vector<OtherEntity*>& entities) override;

  private:
    Contexts& contexts_;
    Services& services_;
};

}  // namespace vh
