#pragma once
// The level's systems in the order one step runs them. Each numbered slot holds its system once
// that system exists; an empty slot is skipped.
#include <array>
#include <memory>

#include "ecs/systems.h"
#include "model/contexts.h"
#include "model/feature.h"

namespace vh {

class Services;
class StaticDatabase;
class PlayerSave;

class MapSystems final : public Feature {
  public:
    static constexpr int kSlots = 36;
    // Slot numbers that other code refers to.
    static constexpr int kTimers = 3;
    static constexpr int kCreateGame = 27;
    static constexpr int kSyncStats = 28;
    static constexpr int kCalculateBalance = 29;
    static constexpr int kSaveGame = 30;
    static constexpr int kGameEvents = 31;
    static constexpr int kRemoveEventsOther = 36;

    MapSystems(Contexts& contexts, Services& services, StaticDatabase* db, std::shared_ptr<PlayerSave> save);

    // The system in slot number (1 to 36), or nullptr while the slot is empty.
    ecs::System* slot(int number) const;

  private:
    // Systems are built in any order and joined to the list in slot order.
    template <class T, class... Args>
    T& put(int number, Args&&... args);
    void finish();

    std::array<ecs::System*, kSlots> slots_{};
    std::array<std::unique_ptr<ecs::System>, kSlots> pending_{};
};

}  // namespace vh
