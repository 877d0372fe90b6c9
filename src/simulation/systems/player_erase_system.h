#pragma once
// Erase commands: every building linked to a named cell is taken down (nothing is refunded).
#include "simulation/systems/player_input_system.h"

namespace vh {

class Services;
class StaticDatabase;

class PlayerEraseSystem final : public PlayerInputSystem {
  public:
    PlayerEraseSystem(Contexts& contexts, Services& services, StaticDatabase* db);

    // Unlinks the building from its partners, station and cells and flags it Removed; the entity
    // stays until the map view has shown its removal.
    static void destroyBuilding(Contexts& contexts, EntityService& entityService, GameEntity& building);

  protected:
    bool Filter(InputEntity& entity) override { return entity.hasInputErase(); }
    void Execute(std::vector<InputEntity*>& entities) override;

  private:
    Services& services_;
    [[maybe_unused]] StaticDatabase* db_;
};

}  // namespace vh
